// The text in the page address's fragment, compressed (deflate) and in base64url: the
// address holds the whole text, so sharing it needs no server and sends nothing anywhere.

import { utf8Encoder } from './core.js';

const Prefix = '#text=';

// The most a shared address may unpack to: more than any text the page opens.
const MaxSharedBytes = 2 << 20;

/// The bytes through a (de)compression stream; null past `limit` bytes, so that a small
/// address cannot unpack into a huge text.
async function pipe(bytes, stream, limit = Infinity) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      await reader.cancel();
      return null;
    }
    chunks.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

function toBase64Url(bytes) {
  let raw = '';
  for (let i = 0; i < bytes.length; i += 8192)
    raw += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return btoa(raw).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const raw = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(raw, (c) => c.charCodeAt(0));
}

/// The fragment that holds `text`.
export async function fragmentOf(text) {
  return Prefix + toBase64Url(await pipe(utf8Encoder.encode(text),
                                         new CompressionStream('deflate-raw')));
}

/// The text a fragment holds, or null when it holds none (or is damaged).
export async function textOfFragment(hash) {
  if (!hash.startsWith(Prefix)) return null;
  try {
    const bytes = await pipe(fromBase64Url(hash.slice(Prefix.length)),
                             new DecompressionStream('deflate-raw'), MaxSharedBytes);
    if (bytes === null) return null;
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (e) {
    return null;
  }
}

