// The text in the page address's fragment, compressed (deflate) and in base64url: the
// address holds the whole text, so sharing it needs no server and sends nothing anywhere.

import { utf8Encoder, utf8Decoder } from './core.js';

const Prefix = '#text=';

async function pipe(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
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
                             new DecompressionStream('deflate-raw'));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (e) {
    return null;
  }
}

export { utf8Decoder };
