// The page: a binary macro file opened or dropped here is written as text by the converter
// compiled to WebAssembly; a text file opens as it is; the text is compiled again at each
// change, for its marks, its messages, its size, its records and the binary file to
// download. Nothing is sent anywhere.

import { Core, base64ToBytes, utf8Encoder } from './core.js';
import { encodeText, decodeText, looksUtf8 } from './textmodel.js';
import { createEditor, setTokens, setUnmapped, setDiagnostics, scannedTokens } from './editor.js';
import { fragmentOf, textOfFragment } from './share.js';
import { Records } from './records.js';

// The largest text file the page opens: it compiles the whole text at each change.
const MaxTextFileSize = 1 << 20;

const $ = (id) => document.getElementById(id);
const ui = {
  file: $('mac-file'), dropZone: $('drop-zone'), loadStatus: $('load-status'),
  options: $('options'), encoding: $('opt-encoding'), eol: $('opt-eol'),
  width: $('opt-width'), indent: $('opt-indent'), continuation: $('opt-continuation'),
  doubleQuotes: $('opt-double-quotes'), underscores: $('opt-underscores'),
  mixedCase: $('opt-mixed-case'), layoutStatus: $('layout-status'), text: $('text'),
  textStatus: $('text-status'), diagnostics: $('diagnostics'), noDiagnostics: $('no-diagnostics'),
  size: $('size'), sizeMeter: $('size-meter'), sizeLimit: $('size-limit'),
  salvageBox: $('salvage-box'), salvage: $('salvage'), leftOut: $('left-out'),
  downloadMac: $('download-mac'), downloadText: $('download-text'), share: $('share'),
};

let core = null;
let view = null;
let records = null;
// The opened file's name: the header comment names it, and the downloads are named after it.
let sourceName = 'macros.mac';
// The text as last laid out and the binary file it was written from, so that a change of the
// layout switches writes the file itself again while the text is as it was written.
let laidOut = null;
// The compile of the text as it stands.
let current = null;
let refreshQueued = false;
// The binary file that the loader refused last, while it can still be salvaged.
let salvageable = null;
// How long the last refresh took (ms), for the page's benchmark.
let lastRefreshMs = 0;
let lastRefreshAt = 0;
let lastRefreshParts = {};

// ---- the text and its bytes -----------------------------------------------------------

function textSettings() {
  return { utf8: ui.encoding.value === 'utf8', lineFeeds: ui.eol.value === 'lf' };
}

function docText() {
  return view.state.doc.toString();
}

/// The text with the chosen line ends, as the text download holds it (as characters).
function getText() {
  const doc = docText();
  return textSettings().lineFeeds ? doc : doc.replace(/\n/g, '\r\n');
}

function putText(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text },
                  selection: { anchor: 0 }, scrollIntoView: true });
}

/// Where each line the compiler counted begins, in bytes, as its tokens tell (a line longer
/// than the reader takes goes on as further lines).
function compilerLineStarts(tokens) {
  const starts = new Map();
  for (const t of tokens) {
    if (!starts.has(t.line)) starts.set(t.line, t.offset - (t.column - 1));
  }
  return starts;
}

/// The editor position of a line and column as the messages count them (from 1, in bytes).
function positionOf(enc, line, column, lineStarts) {
  const doc = view.state.doc;
  if (lineStarts && lineStarts.has(line)) {
    const start = lineStarts.get(line);
    const pos = enc.byteToIndex[Math.min(Math.max(start, 0) + Math.max(column, 1) - 1,
                                         enc.bytes.length)];
    const first = enc.byteToIndex[Math.min(Math.max(start, 0), enc.bytes.length)];
    return Math.min(pos, doc.lineAt(first).to);
  }
  if (line < 1) return 0;
  if (line > doc.lines) return doc.length;
  const l = doc.line(line);
  const start = enc.indexToByte[l.from];
  const end = enc.indexToByte[l.to];
  const byte = Math.min(start + Math.max(column, 1) - 1, end);
  return Math.min(Math.max(enc.byteToIndex[byte], l.from), l.to);
}

// ---- compiling the text ---------------------------------------------------------------

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

/// True when the text holds definitions beyond those in `full`: the run stops without a
/// message once the image is full. From the last definition back, each one that added nothing
/// to the file is compiled on its own: one that gives a record there was left out.
function leavesMacrosOut(bytes, full, tokens, options) {
  const starts = [];
  for (const t of tokens) {
    if (t.definition >= 0 && starts[t.definition] === undefined) starts[t.definition] = t.offset;
  }
  let end = bytes.length;
  for (let d = starts.length - 1; d >= 0; --d) {
    if (starts[d] === undefined) continue;
    const before = core.compile(bytes.subarray(0, starts[d]), options).binary;
    if (!sameBytes(before, full)) return false;  // this definition is in the file
    const alone = core.compile(bytes.subarray(starts[d], end), options).binary;
    if (alone.length > core.limits.headerSize) return true;
    end = starts[d];
  }
  return false;
}

function compileCurrent() {
  const doc = docText();
  const settings = textSettings();
  const key = doc + '\u0000' + settings.utf8 + settings.lineFeeds;
  if (current && current.key === key) return current;
  const enc = encodeText(core, doc, settings);
  const options = { utf8: settings.utf8 };
  const result = core.compile(enc.bytes, options);
  const tokens = core.scan(enc.bytes, { utf8: settings.utf8 });
  const tooLong = result.diagnostics.some((d) => d.code === 'macro-too-long');
  const overflow = tooLong || (result.ok &&
      leavesMacrosOut(enc.bytes, result.binary, tokens, options));
  const lineStarts = compilerLineStarts(tokens);
  current = Object.assign({ key, doc, enc, tokens, lineStarts, overflow, settings, options },
                          result);
  return current;
}

function describe(d) {
  const kind = d.severity === 'error' ? 'Error' : 'Warning';
  return d.line > 0 || d.column > 0 ? kind + ' (' + d.line + ',' + d.column + '): ' + d.message
                                     : kind + ': ' + d.message;
}

/// The messages folded: one entry for each message (code, severity and words), with every
/// place it was given at.
function groupMessages(list) {
  const groups = new Map();
  for (const d of list) {
    const key = d.code + '\u0000' + d.severity + '\u0000' + d.message;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(d);
  }
  return [...groups.values()];
}

function showDiagnostics(list) {
  ui.diagnostics.textContent = '';
  for (const places of groupMessages(list)) {
    const d = places[0];
    const li = document.createElement('li');
    li.dataset.line = String(d.line);
    li.dataset.column = String(d.column);
    li.dataset.severity = d.severity;
    li.dataset.code = d.code;
    li.dataset.count = String(places.length);
    li.className = d.severity;
    const a = document.createElement('a');
    a.href = '#text';
    a.textContent = describe(d) + (places.length > 1 ? ' (' + places.length + ' times)' : '');
    let next = 0;
    a.addEventListener('click', (e) => {
      e.preventDefault();
      const p = places[next];
      next = (next + 1) % places.length;
      goTo(p.line, p.column);
    });
    if (places.length > 1) a.title = 'Each click goes to the next place';
    li.appendChild(a);
    ui.diagnostics.appendChild(li);
  }
  ui.noDiagnostics.hidden = list.length > 0;
}

function goTo(line, column) {
  if (!current) return;
  const pos = positionOf(current.enc, line, column, current.lineStarts);
  view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
  view.focus();
}

/// The marks in the editor: tokens, messages, characters outside the code page.
function markEditor(c) {
  const enc = c.enc;
  const at = (byte) => enc.byteToIndex[Math.min(Math.max(byte, 0), enc.bytes.length)];
  const tokens = c.tokens.map((t) => ({
    from: at(t.offset), to: at(t.offset + t.length), kind: t.kind, code: t.code,
    definition: t.definition, unclosed: t.unclosed,
  }));
  const marks = [];
  for (const d of c.diagnostics) {
    if (d.line <= 0) continue;
    const from = positionOf(enc, d.line, d.column, c.lineStarts);
    let to = d.endColumn > 0 ? positionOf(enc, d.line, d.endColumn, c.lineStarts) : from;
    if (d.endColumn <= 0) {
      // Without an end, the message is about the token that begins at its place, if one does.
      const token = tokens.find((t) => t.from === from);
      if (token) to = token.to;
    }
    const line = view.state.doc.lineAt(from);
    if (to <= from) to = Math.min(from + 1, line.to);
    marks.push({ from, to, severity: d.severity, message: d.message, source: d.code });
  }
  for (const u of enc.unmapped) {
    marks.push({ from: u.from, to: u.to, severity: 'error', source: 'code-page',
                 message: 'U+' + u.codePoint.toString(16).toUpperCase().padStart(4, '0') +
                     ' has no byte in code page 437: it is left out of the files.' });
  }
  marks.sort((a, b) => a.from - b.from);
  view.dispatch(setDiagnostics(view.state, marks),
                { effects: [setTokens.of(tokens), setUnmapped.of(enc.unmapped)] });
}

/// Compiles the text and shows its marks, messages, size and which downloads are possible.
function refresh() {
  refreshQueued = false;
  if (!core) return null;
  const started = performance.now();
  const c = compileCurrent();
  const compiled = performance.now();
  markEditor(c);
  const marked = performance.now();
  showDiagnostics(c.diagnostics);
  const max = core.limits.maxFileSize;
  const n = c.binary.length;
  ui.size.textContent = n + ' / ' + max + ' bytes';
  ui.sizeMeter.max = max;
  ui.sizeMeter.value = Math.min(n, max);
  ui.sizeMeter.classList.toggle('over', c.overflow);
  ui.size.classList.toggle('over', c.overflow);
  if (c.overflow) {
    ui.sizeLimit.hidden = false;
    ui.sizeLimit.textContent = 'The macros do not fit: a binary macro file holds at most ' +
        max + ' bytes, and the macros that do not fit would be left out.';
  } else {
    ui.sizeLimit.hidden = true;
    ui.sizeLimit.textContent = '';
  }
  ui.downloadMac.disabled = !c.ok || c.overflow || n === 0;
  ui.downloadMac.title = ui.downloadMac.disabled
      ? 'The text has an error or does not fit into a binary macro file.' : '';
  ui.downloadText.disabled = false;
  ui.share.disabled = false;
  const left = c.enc.unmapped.length;
  ui.textStatus.textContent = left > 0
      ? left + ' character(s) have no byte in code page 437; they are marked and left out of ' +
        'both files (UTF-8 text keeps them in the text file).' : '';
  lastRefreshAt = performance.now();
  lastRefreshMs = lastRefreshAt - started;
  lastRefreshParts = { compile: compiled - started, marks: marked - compiled,
                       rest: lastRefreshAt - marked };
  records.showLater(c);
  return c;
}

function queueRefresh() {
  if (refreshQueued) return;
  refreshQueued = true;
  queueMicrotask(guarded(refresh));
}

/// A handler that shows what went wrong instead of failing unseen.
function guarded(fn) {
  return function guardedHandler(...args) {
    try {
      return fn.apply(this, args);
    } catch (error) {
      fail(error);
      return null;
    }
  };
}

function setText(text) {
  putText(String(text).replace(/\r\n?/g, '\n'));
  refresh();
}

function setCursor(line, column) {
  const doc = view.state.doc;
  const l = doc.line(Math.min(Math.max(line, 1), doc.lines));
  const pos = Math.min(l.from + Math.max(column, 1) - 1, l.to);
  view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
  if (current) records.follow(view.state, pos);
}

// ---- layout ---------------------------------------------------------------------------

function readInteger(input, name) {
  const value = input.value.trim();
  if (!/^[+-]?\d+$/.test(value)) return { error: name + ' must be a whole number.' };
  const n = parseInt(value, 10);
  if (n < -32768 || n > 32767) return { error: name + ' must lie between -32768 and 32767.' };
  return { value: n };
}

function readLayout() {
  const width = readInteger(ui.width, 'Line width');
  if (width.error) return width;
  const indent = readInteger(ui.indent, 'Indent');
  if (indent.error) return indent;
  return {
    width: width.value, indent: indent.value, continuation: ui.continuation.checked,
    doubleQuotes: ui.doubleQuotes.checked, underscores: ui.underscores.checked,
    mixedCase: ui.mixedCase.checked,
  };
}

/// The layout controls set to the library's defaults.
function showDefaultLayout() {
  const d = core.defaultLayout;
  ui.width.value = String(d.width);
  ui.indent.value = String(d.indent);
  ui.continuation.checked = d.continuation;
  ui.doubleQuotes.checked = d.doubleQuotes;
  ui.underscores.checked = d.underscores;
  ui.mixedCase.checked = d.mixedCase;
}

function showStatus(lines, isError) {
  ui.loadStatus.textContent = lines.join('\n');
  ui.loadStatus.classList.toggle('error', !!isError);
}

function showWriterMessages(prefix, result) {
  showStatus([prefix].concat(result.diagnostics.map(describe)), !result.ok);
}

/// The text of a binary file with a layout: the editor's characters of `olvx /T`'s bytes.
function textOfBinary(binary, layout) {
  const result = core.writeText(binary, sourceName, layout);
  return Object.assign(result, { doc: decodeText(core, result.text, false) });
}

function layOut(binary, layout) {
  const result = textOfBinary(binary, layout);
  if (result.text.length === 0) return result;
  putText(result.doc);
  laidOut = { doc: docText(), binary };
  refresh();
  return result;
}

/// Lays the text out again after a change of the switches.
function relayout() {
  if (!core) return;
  const layout = readLayout();
  if (layout.error) {
    ui.layoutStatus.textContent = layout.error;
    return;
  }
  ui.layoutStatus.textContent = '';
  let binary;
  if (laidOut && laidOut.doc === docText()) {
    binary = laidOut.binary;
  } else {
    if (docText().trim() === '') return;
    const c = refresh();
    if (!c.ok || c.overflow || c.diagnostics.length > 0) {
      ui.layoutStatus.textContent = 'The text is laid out again once it compiles without messages.';
      return;
    }
    binary = c.binary;
  }
  const result = layOut(binary, layout);
  if (result.diagnostics.length > 0) showWriterMessages('Laid out again.', result);
}

// ---- opening a file -------------------------------------------------------------------

let openedCount = 0;

/// Opens a binary or text macro file; the page's `data-olvx-opened` counts the files opened,
/// for scripts that wait for one.
async function openFile(file) {
  if (!core || !file) return;
  try {
    await readFile(file);
  } finally {
    document.documentElement.dataset.olvxOpened = String(++openedCount);
  }
}

/// A file that the loader refused is taken as text when its name says so, or when nothing in
/// it but text: no control byte other than tab, line ends, form feed and end-of-file.
function isTextFile(name, bytes) {
  if (/\.mac$/i.test(name)) return false;
  if (/\.(txt|omt|text)$/i.test(name)) return true;
  if (bytes.length === 0) return false;
  for (const b of bytes) {
    if (b < 32 && b !== 9 && b !== 10 && b !== 12 && b !== 13 && b !== 26) return false;
  }
  return true;
}

async function readFile(file) {
  salvageable = null;
  ui.salvageBox.hidden = true;
  ui.leftOut.hidden = true;
  ui.leftOut.textContent = '';
  const max = core.limits.maxFileSize;
  const name = file.name || 'macros.mac';
  // A binary file above the limit is refused by the loader; one byte more is enough to tell.
  const head = new Uint8Array(await file.slice(0, max + 1).arrayBuffer());
  const layout = readLayout();
  const previousName = sourceName;
  sourceName = name;
  const result = textOfBinary(head, layout.error ? core.defaultLayout : layout);
  if (result.text.length > 0) {
    putText(result.doc);
    laidOut = { doc: docText(), binary: head };
    refresh();
    showWriterMessages('Opened ' + name + ' (' + file.size + ' bytes).', result);
    records.showOpened(null);
    return;
  }
  const refused = result.diagnostics.some((d) => d.code === 'not-a-macro-file');
  if (refused && isTextFile(name, head)) {
    if (file.size > MaxTextFileSize) {
      sourceName = previousName;
      showStatus([name + ' is a text of ' + file.size + ' bytes: the page opens texts of up to ' +
                  MaxTextFileSize + ' bytes (olvx itself takes any size).'], true);
      return;
    }
    const whole = new Uint8Array(await file.arrayBuffer());
    // A text macro file: shown as it is, in the encoding it is written in; the binary file
    // to download is named after it.
    sourceName = (name.replace(/\.[^./\\]*$/, '') || 'macros') + '.mac';
    const utf8 = looksUtf8(whole);
    ui.encoding.value = utf8 ? 'utf8' : 'cp437';
    ui.eol.value = /\r\n/.test(String.fromCharCode.apply(null, whole.subarray(0, 4096))) ||
        !whole.includes(10) ? 'crlf' : 'lf';
    putText(decodeText(core, whole, utf8));
    laidOut = null;
    refresh();
    showStatus(['Opened the text file ' + name + ' (' + file.size + ' bytes, ' +
                (utf8 ? 'UTF-8' : 'code page 437') + ').']);
    records.showOpened(null);
    return;
  }
  // The loader refused the binary file: the text in the editor stays as it was.
  sourceName = previousName;
  showWriterMessages(name + ':', result);
  records.showOpened({ name, bytes: head, diagnostics: result.diagnostics,
                      key: current && current.key });
  salvageable = { name, file };
  ui.salvageBox.hidden = false;
}

/// The macros that can be got back from the refused file, as `olvx --salvage` writes them,
/// put into the editor; what was left out is listed with the reason.
async function salvageRefused() {
  if (!core || !salvageable) return;
  const { name, file } = salvageable;
  if (file.size > MaxTextFileSize) {
    showStatus([name + ' has ' + file.size + ' bytes: the page salvages files of up to ' +
                MaxTextFileSize + ' bytes (olvx itself takes any size).'], true);
    return;
  }
  const whole = new Uint8Array(await file.arrayBuffer());
  const layout = readLayout();
  const result = core.salvage(whole, name, layout.error ? core.defaultLayout : layout);
  // The transfer undone and the header put right, as the library words them; the runs left
  // out are listed below, and an Error says that nothing could be got back.
  const notes = result.findings
    .filter((f) => f.code === 'transfer-undone' || f.code === 'header-replaced')
    .map((f) => f.message);
  const nothing = result.findings.find((f) => f.code === 'nothing-salvaged');
  ui.leftOut.textContent = '';
  for (const lost of result.leftOut) {
    const li = document.createElement('li');
    li.dataset.offset = String(lost.offset);
    li.dataset.length = String(lost.length);
    li.dataset.reason = lost.reason;
    li.textContent = lost.text;
    ui.leftOut.appendChild(li);
  }
  ui.leftOut.hidden = result.leftOut.length === 0;
  if (result.records.length === 0) {
    showStatus([nothing ? nothing.message : ''].concat(notes), true);
    return;
  }
  salvageable = null;
  ui.salvageBox.hidden = true;
  sourceName = name;
  putText(decodeText(core, result.text, false));
  laidOut = null;
  records.showOpened(null);
  refresh();
  const lost = result.leftOut.reduce((n, l) => n + l.length, 0);
  showStatus(['Got back ' + result.records.length + ' macro(s) from ' + name + (lost > 0
      ? '; ' + lost + ' byte(s) were left out (listed under the binary file).' : '.')]
      .concat(notes, result.diagnostics.map(describe)), !result.ok);
}

// ---- downloads and sharing ------------------------------------------------------------

function save(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function textName() {
  const base = sourceName.replace(/\.[^./\\]*$/, '');
  return (base || 'macros') + '.txt';
}

async function share() {
  const fragment = await fragmentOf(docText());
  history.replaceState(null, '', fragment);
  let copied = false;
  try {
    if (navigator.clipboard && window.isSecureContext) {
      await navigator.clipboard.writeText(location.href);
      copied = true;
    }
  } catch (e) {
    copied = false;
  }
  showStatus([copied ? 'The address now holds the text, and is copied: paste it to share.'
                     : 'The address now holds the text: copy it from the address bar to share.']);
}

async function restoreFromAddress() {
  const text = await textOfFragment(location.hash);
  if (text === null) return false;
  setText(text);
  showStatus(['The text from the address is restored.']);
  return true;
}

// ---- wiring ---------------------------------------------------------------------------

function fail(error) {
  ui.loadStatus.textContent = 'The converter failed: ' + ((error && error.message) || error);
  ui.loadStatus.classList.add('error');
}

function wire() {
  for (const input of [ui.width, ui.indent]) input.addEventListener('change', guarded(relayout));
  for (const box of [ui.continuation, ui.doubleQuotes, ui.underscores, ui.mixedCase])
    box.addEventListener('change', guarded(relayout));
  for (const select of [ui.encoding, ui.eol]) select.addEventListener('change', guarded(refresh));

  ui.file.addEventListener('change', () => {
    const file = ui.file.files && ui.file.files[0];
    openFile(file).catch(fail);
    ui.file.value = '';
  });

  // A file dropped anywhere on the page is opened, never shown by the browser instead.
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    ui.dropZone.classList.add('over');
  });
  window.addEventListener('dragleave', (e) => {
    if (e.target === document.documentElement || e.target === ui.dropZone)
      ui.dropZone.classList.remove('over');
  });
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    ui.dropZone.classList.remove('over');
    const files = e.dataTransfer && e.dataTransfer.files;
    if (files && files.length > 0) openFile(files[0]).catch(fail);
  });

  ui.downloadMac.addEventListener('click', guarded(() => {
    const c = refresh();
    if (!c || !c.ok || c.overflow) return;
    save(c.binary, sourceName, 'application/octet-stream');
  }));
  ui.downloadText.addEventListener('click', guarded(() => {
    const c = refresh();
    save(c.enc.bytes, textName(), 'text/plain');
  }));
  ui.salvage.addEventListener('click', () => { salvageRefused().catch(fail); });
  ui.share.addEventListener('click', () => { share().catch(fail); });
  window.addEventListener('hashchange', () => { restoreFromAddress().catch(fail); });
}

async function start(module) {
  core = new Core(module);
  view = createEditor(ui.text, core, {
    label: 'Text macro file',
    onChange: queueRefresh,
    onCursor: (v) => { if (current) records.follow(v.state, v.state.selection.main.head); },
  });
  records = new Records(core, {
    list: $('records'), hex: $('hex'), status: $('records-status'),
    reveal: (pos) => {
      view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
      view.focus();
    },
    tokens: () => scannedTokens(view.state),
    cursor: () => view.state.selection.main.head,
  });
  wire();
  showDefaultLayout();
  ui.file.disabled = false;
  ui.options.disabled = false;
  ui.sizeMeter.max = core.limits.maxFileSize;
  ui.sizeMeter.optimum = 0;
  ui.sizeMeter.high = Math.floor(core.limits.maxFileSize * 0.95);
  ui.sizeMeter.low = Math.floor(core.limits.maxFileSize * 0.85);
  showStatus(['Ready.']);
  if (!(await restoreFromAddress())) refresh();
  document.documentElement.dataset.olvxReady = 'true';
}

window.olvxPage = {
  getText: () => getText(),
  setText: guarded(setText),
  setCursor: guarded(setCursor),
  /// Every message of the text as it stands, unfolded: { severity, line, column, endColumn,
  /// code, message }.
  getDiagnostics: () => (refresh() || { diagnostics: [] }).diagnostics,
  /// Milliseconds of the last compile and marking of the text.
  lastRefreshMs: () => lastRefreshMs,
  /// How long the compile and the scan, the marks and the rest of the last refresh took.
  lastRefreshParts: () => lastRefreshParts,
  /// When the last marking of the text ended (performance.now()).
  lastRefreshAt: () => lastRefreshAt,
  /// The line (from 1) of an element of the editor's text.
  lineOf: (element) => view.state.doc.lineAt(view.posAtDOM(element)).number,
  /// The cursor as { line, column } (from 1).
  getCursor: () => {
    const head = view.state.selection.main.head;
    const line = view.state.doc.lineAt(head);
    return { line: line.number, column: head - line.from + 1 };
  },
};

/* global createOlvxModule, olvxWasmBase64 */
createOlvxModule({ wasmBinary: base64ToBytes(olvxWasmBase64) }).then(
    (module) => start(module).catch(fail), fail);
export { utf8Encoder };
