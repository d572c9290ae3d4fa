// The converter compiled to WebAssembly, behind plain functions: every rule (the code page,
// the tokens, the tables, the limits, the messages) is the library's; this file only moves
// bytes in and out of the module (see olvx_web.cpp for the blocks it reads).

const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder('utf-8');

export function base64ToBytes(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

class Reader {
  constructor(module, address) {
    this.heap = module.HEAPU8;
    this.view = new DataView(this.heap.buffer);
    this.at = address >>> 0;
  }
  word() {
    const value = this.view.getInt32(this.at, true);
    this.at += 4;
    return value;
  }
  bytes() {
    const n = this.word();
    const copy = this.heap.slice(this.at, this.at + n);
    this.at += n;
    return copy;
  }
  string() {
    return utf8Decoder.decode(this.bytes());
  }
}

export class Core {
  constructor(module) {
    this.module = module;
    const r = new Reader(module, module._olvxVocabulary());
    const [maxFileSize, headerSize, maxLineLength, maxLabels, maxJumps, labelLength] =
        [r.word(), r.word(), r.word(), r.word(), r.word(), r.word()];
    this.limits = { maxFileSize, headerSize, maxLineLength, maxLabels, maxJumps, labelLength };
    const [width, indent, continuation, doubleQuotes, underscores, mixedCase] =
        [r.word(), r.word(), r.word(), r.word(), r.word(), r.word()];
    this.defaultLayout = { width, indent, continuation: continuation !== 0,
                           doubleQuotes: doubleQuotes !== 0, underscores: underscores !== 0,
                           mixedCase: mixedCase !== 0 };
    this.textWarningLimit = r.word();
    this.compileWarningLimit = r.word();
    this.tokenKinds = [];
    for (let n = r.word(); n > 0; --n) this.tokenKinds.push(r.string());
    this.codes = [];
    for (let n = r.word(); n > 0; --n) this.codes.push(r.string());
    this.commands = [];
    for (let n = r.word(); n > 0; --n) {
      const name = r.string();
      const opcode = r.word();
      const operand = ['none', 'character', 'label'][r.word()] || 'none';
      this.commands.push({ name, opcode, operand });
    }
    this.keys = [];
    for (let n = r.word(); n > 0; --n) {
      const name = r.string();
      this.keys.push({ name, keyCode: r.word() });
    }
    // The glyph of every byte from 32 on, as the library shows it; bytes below 32 stay the
    // control characters they are (line ends, tabs), so that a text keeps its lines.
    const all = new Uint8Array(256);
    for (let i = 0; i < 256; ++i) all[i] = i;
    const glyphs = Array.from(this.fromCodePage(all));
    this.glyphOf = glyphs.map((g, i) => (i < 32 ? String.fromCharCode(i) : g));
  }

  /// Calls a binding with byte arrays copied into the module's memory, each passed as
  /// (address, length), then the other arguments; returns a Reader of the result block.
  call(fn, buffers, tail) {
    const m = this.module;
    const addresses = buffers.map((b) => {
      const p = m._malloc(Math.max(b.length, 1));
      m.HEAPU8.set(b, p);
      return p;
    });
    try {
      const args = [];
      buffers.forEach((b, i) => args.push(addresses[i], b.length));
      return new Reader(m, fn.apply(null, args.concat(tail)));
    } finally {
      addresses.forEach((p) => m._free(p));
    }
  }

  readResult(r, utf8) {
    const ok = r.word() !== 0;
    const payload = r.bytes();
    return { ok, payload, diagnostics: this.readDiagnostics(r, utf8) };
  }

  /// A diagnostic count and the diagnostics, as putDiagnostics in olvx_web.cpp writes them.
  readDiagnostics(r, utf8) {
    const diagnostics = [];
    for (let n = r.word(); n > 0; --n) {
      const severity = r.word() === 1 ? 'error' : 'warning';
      const line = r.word();
      const column = r.word();
      const endColumn = r.word();
      const code = this.codes[r.word()] || 'other';
      // The messages are the program's bytes: a name in them is as the text holds it.
      const bytes = r.bytes();
      const message = utf8 ? utf8Decoder.decode(bytes)
                           : Array.from(bytes, (b) => this.glyphOf[b]).join('');
      diagnostics.push({ severity, line, column, endColumn, code, message });
    }
    return diagnostics;
  }

  /// Compiles the bytes of a text macro file, as `olvx /B` does (with `utf8`, `--utf8`).
  compile(bytes, { warningLimit = this.compileWarningLimit, utf8 = false } = {}) {
    const r = this.readResult(this.call(this.module._olvxCompile, [bytes],
                                        [warningLimit, utf8 ? 1 : 0]), utf8);
    return { binary: r.payload, ok: r.ok, diagnostics: r.diagnostics };
  }

  /// Writes a binary macro file as text, as `olvx /T` does with the layout's switches.
  writeText(binary, name, layout, { warningLimit = this.textWarningLimit, utf8 = false,
                                     lineFeeds = false,
                                     headerComment = true } = {}) {
    const r = this.readResult(this.call(this.module._olvxWriteText,
        [binary, utf8Encoder.encode(name)],
        [layout.width, layout.indent, layout.continuation ? 1 : 0, layout.doubleQuotes ? 1 : 0,
         layout.underscores ? 1 : 0, layout.mixedCase ? 1 : 0, warningLimit, utf8 ? 1 : 0,
         lineFeeds ? 1 : 0, headerComment ? 1 : 0]), utf8);
    return { text: r.payload, ok: r.ok, diagnostics: r.diagnostics };
  }

  /// The tokens of a text as the compiler cuts them (offsets and lengths in bytes).
  scan(bytes, { utf8 = false } = {}) {
    const r = this.call(this.module._olvxScan, [bytes], [utf8 ? 1 : 0]);
    const n = r.word();
    const tokens = new Array(n);
    for (let i = 0; i < n; ++i) {
      const kind = this.tokenKinds[r.word()] || 'skipped';
      const line = r.word();
      const column = r.word();
      const offset = r.word();
      const length = r.word();
      const code = r.word();
      const definition = r.word();
      const unclosed = r.word() !== 0;
      tokens[i] = { kind, line, column, offset, length, code, definition, unclosed };
    }
    return tokens;
  }

  /// UTF-8 bytes in code page 437: { bytes, unmapped: UTF-8 offsets of what has no byte }.
  toCodePage(utf8Bytes) {
    const r = this.call(this.module._olvxToCodePage, [utf8Bytes], []);
    const bytes = r.bytes();
    const unmapped = [];
    for (let n = r.word(); n > 0; --n) unmapped.push(r.word());
    return { bytes, unmapped };
  }

  /// The loader's walk of a binary file (see olvxInspect in olvx_web.cpp).
  inspect(bytes) {
    const r = this.call(this.module._olvxInspect, [bytes], []);
    const found = { size: r.word(), headerRight: r.word() !== 0, end: r.word(),
                    crLfTrailer: r.word() !== 0, breaks: [], records: [] };
    for (let n = r.word(); n > 0; --n)
      found.breaks.push({ check: r.word(), offset: r.word(), value: r.word(), text: r.string() });
    for (let n = r.word(); n > 0; --n) {
      const rec = { offset: r.word(), length: r.word(), bodyLength: r.word(), firstKey: r.word(),
                    secondKey: r.word(), firstKeyName: r.string(), secondKeyName: r.string(),
                    items: [] };
      for (let k = r.word(); k > 0; --k) {
        rec.items.push({ offset: r.word(), opcode: r.word(), name: r.string(),
                         named: r.word() !== 0, operand: ['none', 'character', 'label'][r.word()],
                         complete: r.word() !== 0, character: r.word(), jumpTarget: r.word(),
                         targetItem: r.word() });
      }
      found.records.push(rec);
    }
    return found;
  }

  /// Every macro that can be got back from a damaged binary file, as `olvx --salvage` writes
  /// it (see olvxSalvage in olvx_web.cpp).
  salvage(bytes, name, layout, { utf8 = false, lineFeeds = false, headerComment = true } = {}) {
    const r = this.call(this.module._olvxSalvage, [bytes, utf8Encoder.encode(name)],
        [layout.width, layout.indent, layout.continuation ? 1 : 0, layout.doubleQuotes ? 1 : 0,
         layout.underscores ? 1 : 0, layout.mixedCase ? 1 : 0, utf8 ? 1 : 0, lineFeeds ? 1 : 0,
         headerComment ? 1 : 0]);
    const { ok, payload, diagnostics } = this.readResult(r, utf8);
    const found = { ok, text: payload, diagnostics, valid: r.word() !== 0,
                    headerDamaged: r.word() !== 0,
                    transfer: ['none', 'cr-inserted', 'cr-lf-collapsed'][r.word()] || 'none',
                    records: [], leftOut: [] };
    for (let n = r.word(); n > 0; --n) {
      found.records.push({ offset: r.word(),
                           state: ['intact', 'ends-at-damage', 'recovered'][r.word()] });
    }
    for (let n = r.word(); n > 0; --n) {
      found.leftOut.push({ offset: r.word(), length: r.word(),
                           reason: ['damaged', 'overrun', 'empty-record', 'no-room',
                                    'undecodable'][r.word()], text: r.string() });
    }
    // What the salvage found, in the program's words: the transfer undone, the header put
    // right, the runs left out, or that nothing could be got back.
    found.findings = this.readDiagnostics(r, true);
    return found;
  }

  /// Code page 437 bytes as the library's glyphs (a string).
  fromCodePage(bytes) {
    return this.call(this.module._olvxFromCodePage, [bytes], []).string();
  }
}

export { utf8Encoder, utf8Decoder };
