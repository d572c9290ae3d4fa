// The editor's text as the bytes of a text macro file, and back: in code page 437 (the
// editor's, through the library's conversion) or in UTF-8 (what olvx --utf8 reads and writes),
// with CR LF or LF line ends. Each encoding keeps a map between byte offsets and the
// editor's positions, so that the library's places (line and column, offsets of tokens) are
// marked where they are in the editor.

import { utf8Encoder, utf8Decoder } from './core.js';

function utf8Length(cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

/// The bytes of the editor's text `doc` (lines joined by "\n").
///   { bytes, byteToIndex, indexToByte, unmapped: [{ from, to, codePoint }] }
/// byteToIndex has one entry per byte and one for the end; indexToByte one per UTF-16 unit
/// and one for the end.
export function encodeText(core, doc, { utf8 = false, lineFeeds = false } = {}) {
  const eol = lineFeeds ? '\n' : '\r\n';
  const source = lineFeeds ? doc : doc.replace(/\n/g, eol);
  const encoded = utf8Encoder.encode(source);
  let bytes = encoded;
  let unmappedAt = null;
  if (!utf8) {
    const r = core.toCodePage(encoded);
    bytes = r.bytes;
    unmappedAt = new Set(r.unmapped);
  }
  const byteToIndex = new Int32Array(bytes.length + 1);
  const indexToByte = new Int32Array(doc.length + 1);
  const unmapped = [];
  let b = 0;      // bytes written
  let u8 = 0;     // offset in the UTF-8 form
  for (let i = 0; i < doc.length;) {
    const cp = doc.codePointAt(i);
    const units = cp > 0xffff ? 2 : 1;
    const isEol = cp === 10 && !lineFeeds;
    const n8 = isEol ? 2 : utf8Length(cp);
    for (let k = 0; k < units; ++k) indexToByte[i + k] = b;
    let count;
    if (utf8) {
      count = n8;
    } else if (unmappedAt.has(u8)) {
      count = 0;
      unmapped.push({ from: i, to: i + units, codePoint: cp });
    } else {
      count = isEol ? 2 : 1;
    }
    for (let k = 0; k < count; ++k) byteToIndex[b + k] = i;
    b += count;
    u8 += n8;
    i += units;
  }
  indexToByte[doc.length] = b;
  byteToIndex[b] = doc.length;
  return { bytes, byteToIndex, indexToByte, unmapped, lineFeeds };
}

/// The editor's text of a text file's bytes: UTF-8 when `utf8`, else code page 437 with the
/// library's glyphs. Line ends become "\n".
export function decodeText(core, bytes, utf8) {
  const text = utf8 ? utf8Decoder.decode(bytes)
                    : Array.from(bytes, (byte) => core.glyphOf[byte]).join('');
  return text.replace(/\r\n?/g, '\n');
}

/// True when `bytes` are UTF-8 holding more than ASCII: a text file to read as UTF-8.
export function looksUtf8(bytes) {
  let high = false;
  for (const b of bytes) if (b >= 0x80) { high = true; break; }
  if (!high) return false;
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch (e) {
    return false;
  }
}
