// The page: a binary macro file opened or dropped here is written as text with the
// converter compiled to WebAssembly; the text is compiled again as it is edited, for its
// messages, its size and the binary file to download. Nothing is sent anywhere.
(function () {
  'use strict';

  const MaxBinaryFileSize = 4096;
  // The binary output run stops without a message once fewer than 6 bytes are free.
  const FullImageSize = MaxBinaryFileSize - 5;
  const HeaderSize = 7;
  const WarningLimit = 20;
  const DebounceMs = 250;

  const $ = (id) => document.getElementById(id);
  const ui = {
    file: $('mac-file'),
    dropZone: $('drop-zone'),
    loadStatus: $('load-status'),
    options: $('options'),
    width: $('opt-width'),
    indent: $('opt-indent'),
    continuation: $('opt-continuation'),
    doubleQuotes: $('opt-double-quotes'),
    underscores: $('opt-underscores'),
    mixedCase: $('opt-mixed-case'),
    layoutStatus: $('layout-status'),
    text: $('text'),
    textStatus: $('text-status'),
    diagnostics: $('diagnostics'),
    noDiagnostics: $('no-diagnostics'),
    size: $('size'),
    sizeMeter: $('size-meter'),
    sizeLimit: $('size-limit'),
    downloadMac: $('download-mac'),
    downloadText: $('download-text'),
  };

  let core = null;
  // The dropped file's name: the header comment names it, and the downloads are named after it.
  let sourceName = 'macros.mac';
  // The text as last laid out and the binary file it was written from, so that a change of
  // the layout switches writes the file itself again while the text is as it was written.
  let laidOut = null;
  let pending = 0;
  // The compile of the text as it stands: { text, binary, ok, diagnostics, overflow, replaced }.
  let current = null;

  // ---- bytes and text -------------------------------------------------------------------
  // The text is held as one character per byte (0 to 255), so that every byte of a file
  // survives the round trip through the editor unchanged.

  function bytesToString(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return s;
  }

  /// The bytes of a text; a character above 255, which no byte holds, becomes '?'.
  function stringToBytes(s) {
    const bytes = new Uint8Array(s.length);
    let replaced = 0;
    for (let i = 0; i < s.length; ++i) {
      const c = s.charCodeAt(i);
      if (c > 255) {
        bytes[i] = 0x3f;
        ++replaced;
      } else {
        bytes[i] = c;
      }
    }
    return { bytes, replaced };
  }

  function base64ToBytes(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // ---- the converter --------------------------------------------------------------------

  /// Reads the result block that the binding returns (see olvx_web.cpp).
  function readResult(address) {
    const heap = core.HEAPU8;
    const view = new DataView(heap.buffer);
    let at = address >>> 0;
    const word = () => {
      const value = view.getUint32(at, true);
      at += 4;
      return value;
    };
    const bytes = () => {
      const n = word();
      const copy = heap.slice(at, at + n);
      at += n;
      return copy;
    };
    const ok = word() !== 0;
    const payload = bytes();
    const count = word();
    const diagnostics = [];
    for (let i = 0; i < count; ++i) {
      const severity = word() === 1 ? 'error' : 'warning';
      const line = word() | 0;
      const column = word() | 0;
      diagnostics.push({ severity, line, column, message: bytesToString(bytes()) });
    }
    return { ok, payload, diagnostics };
  }

  /// Calls the binding with the given byte arrays copied into the module's memory.
  function callCore(fn, buffers, tail) {
    const addresses = buffers.map((b) => {
      const p = core._malloc(Math.max(b.length, 1));
      core.HEAPU8.set(b, p);
      return p;
    });
    try {
      const args = [];
      buffers.forEach((b, i) => args.push(addresses[i], b.length));
      return readResult(fn.apply(null, args.concat(tail)));
    } finally {
      addresses.forEach((p) => core._free(p));
    }
  }

  function compileBytes(bytes) {
    const r = callCore(core._olvxCompile, [bytes], [WarningLimit]);
    return { binary: r.payload, ok: r.ok, diagnostics: r.diagnostics };
  }

  function writeTextOf(binary, layout) {
    const name = stringToBytes(sourceName).bytes;
    const r = callCore(core._olvxWriteText, [binary, name], [
      layout.width, layout.indent, layout.continuation ? 1 : 0, layout.doubleQuotes ? 1 : 0,
      layout.underscores ? 1 : 0, layout.mixedCase ? 1 : 0, WarningLimit]);
    return { text: bytesToString(r.payload), ok: r.ok, diagnostics: r.diagnostics };
  }

  // ---- the editor -----------------------------------------------------------------------

  /// The whole text: the text area keeps line ends as LF; the file has CR LF.
  function getText() {
    return ui.text.value.replace(/\r\n|\r|\n/g, '\r\n');
  }

  function putText(text) {
    ui.text.value = text;
  }

  /// Puts the cursor on a line and column as the messages count them (from 1).
  function goTo(line, column) {
    const lines = ui.text.value.split('\n');
    const l = Math.min(Math.max(line, 1), lines.length);
    let offset = 0;
    for (let i = 0; i < l - 1; ++i) offset += lines[i].length + 1;
    offset += Math.min(Math.max(column, 1) - 1, lines[l - 1].length);
    ui.text.focus();
    ui.text.setSelectionRange(offset, offset);
    const lineHeight = parseFloat(getComputedStyle(ui.text).lineHeight) || 16;
    ui.text.scrollTop = Math.max(0, (l - 1) * lineHeight - ui.text.clientHeight / 2);
  }

  // ---- compiling the text ---------------------------------------------------------------

  /// True when the text holds definitions beyond those that fitted into `full`: the run
  /// stops without a message once the image is full, so the rest of the text is compiled
  /// on its own to see whether it holds anything.
  function leavesMacrosOut(text, full) {
    const lines = text.split('\n');
    const prefix = (n) => lines.slice(0, n).join('\n');
    const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
    let low = 0;
    let high = lines.length;  // compiling every line gives `full`
    while (low < high) {
      const mid = (low + high) >> 1;
      if (same(compileBytes(stringToBytes(prefix(mid)).bytes).binary, full)) high = mid;
      else low = mid + 1;
    }
    const rest = lines.slice(low).join('\n');
    return compileBytes(stringToBytes(rest).bytes).binary.length > HeaderSize;
  }

  function compileCurrent() {
    const text = getText();
    if (current && current.text === text) return current;
    const { bytes, replaced } = stringToBytes(text);
    const result = compileBytes(bytes);
    const tooLong = result.diagnostics.some((d) => d.message === 'Macro too long!');
    const overflow = tooLong ||
        (result.ok && result.binary.length >= FullImageSize && leavesMacrosOut(text, result.binary));
    current = Object.assign({ text, overflow, replaced }, result);
    return current;
  }

  function describe(d) {
    const kind = d.severity === 'error' ? 'Error' : 'Warning';
    return d.line > 0 || d.column > 0 ? kind + ' (' + d.line + ',' + d.column + '): ' + d.message
                                       : kind + ': ' + d.message;
  }

  function showDiagnostics(list) {
    ui.diagnostics.textContent = '';
    for (const d of list) {
      const li = document.createElement('li');
      li.dataset.line = String(d.line);
      li.dataset.column = String(d.column);
      li.dataset.severity = d.severity;
      li.className = d.severity;
      const a = document.createElement('a');
      a.href = '#text';
      a.textContent = describe(d);
      a.addEventListener('click', (e) => {
        e.preventDefault();
        goTo(d.line, d.column);
      });
      li.appendChild(a);
      ui.diagnostics.appendChild(li);
    }
    ui.noDiagnostics.hidden = list.length > 0;
  }

  /// Compiles the text and shows its messages, its size and which downloads are possible.
  function update() {
    clearTimeout(pending);
    pending = 0;
    if (!core) return null;
    const c = compileCurrent();
    showDiagnostics(c.diagnostics);
    const n = c.binary.length;
    ui.size.textContent = n + ' / ' + MaxBinaryFileSize + ' bytes';
    ui.sizeMeter.value = Math.min(n, MaxBinaryFileSize);
    if (c.overflow) {
      ui.sizeLimit.hidden = false;
      ui.sizeLimit.textContent = 'The macros do not fit: a binary macro file holds at most ' +
          MaxBinaryFileSize + ' bytes, and the macros that do not fit would be left out.';
    } else {
      ui.sizeLimit.hidden = true;
      ui.sizeLimit.textContent = '';
    }
    ui.sizeMeter.classList.toggle('over', c.overflow);
    ui.downloadMac.disabled = !c.ok || c.overflow || n === 0;
    ui.downloadMac.title = ui.downloadMac.disabled
        ? 'The text has an error or does not fit into a binary macro file.' : '';
    ui.downloadText.disabled = false;
    ui.textStatus.textContent = c.replaced > 0
        ? c.replaced + ' character(s) that no byte can hold are saved as "?".' : '';
    return c;
  }

  function scheduleUpdate() {
    clearTimeout(pending);
    pending = setTimeout(guarded(update), DebounceMs);
  }

  /// A handler that shows what went wrong instead of failing unseen.
  function guarded(fn) {
    return function () {
      try {
        return fn.apply(this, arguments);
      } catch (error) {
        fail(error);
        return null;
      }
    };
  }

  function setText(text) {
    putText(String(text));
    update();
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
      width: width.value,
      indent: indent.value,
      continuation: ui.continuation.checked,
      doubleQuotes: ui.doubleQuotes.checked,
      underscores: ui.underscores.checked,
      mixedCase: ui.mixedCase.checked,
    };
  }

  function showWriterMessages(prefix, result) {
    const lines = [prefix].concat(result.diagnostics.map(describe));
    ui.loadStatus.textContent = lines.join('\n');
    ui.loadStatus.classList.toggle('error', !result.ok);
  }

  /// Writes a binary file as text with the layout switches; false when nothing was written.
  function layOut(binary, layout) {
    const result = writeTextOf(binary, layout);
    if (result.text.length === 0) return result;
    putText(result.text);
    laidOut = { text: getText(), binary };
    update();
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
    const text = getText();
    let binary;
    if (laidOut && laidOut.text === text) {
      binary = laidOut.binary;
    } else {
      if (text.trim() === '') return;
      const c = update();
      if (!c.ok || c.overflow || c.diagnostics.length > 0) {
        ui.layoutStatus.textContent =
            'The text is laid out again once it compiles without messages.';
        return;
      }
      binary = c.binary;
    }
    const result = layOut(binary, layout);
    if (result.diagnostics.length > 0) showWriterMessages('Laid out again.', result);
  }

  // ---- opening a file -------------------------------------------------------------------

  let openedCount = 0;

  /// Opens a binary macro file; the page's `data-olvx-opened` counts the files opened, for
  /// scripts that wait for one.
  async function openFile(file) {
    if (!core || !file) return;
    try {
      await convertFile(file);
    } finally {
      document.documentElement.dataset.olvxOpened = String(++openedCount);
    }
  }

  async function convertFile(file) {
    // The loader refuses anything above 4096 bytes; one byte more is enough to tell.
    const bytes = new Uint8Array(await file.slice(0, MaxBinaryFileSize + 1).arrayBuffer());
    const layout = readLayout();
    const previousName = sourceName;
    sourceName = file.name || 'macros.mac';
    const result = writeTextOf(bytes, layout.error ? defaultLayout() : layout);
    if (result.text.length === 0) {
      // The loader refused the file: the text in the editor stays as it was.
      sourceName = previousName;
      showWriterMessages(file.name + ':', result);
      return;
    }
    putText(result.text);
    laidOut = { text: getText(), binary: bytes };
    update();
    showWriterMessages('Opened ' + file.name + ' (' + file.size + ' bytes).', result);
  }

  function defaultLayout() {
    return { width: 80, indent: 9, continuation: false, doubleQuotes: true, underscores: false,
             mixedCase: true };
  }

  // ---- downloads ------------------------------------------------------------------------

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

  // ---- wiring ---------------------------------------------------------------------------

  ui.text.addEventListener('input', scheduleUpdate);
  for (const input of [ui.width, ui.indent]) input.addEventListener('change', guarded(relayout));
  for (const box of [ui.continuation, ui.doubleQuotes, ui.underscores, ui.mixedCase])
    box.addEventListener('change', guarded(relayout));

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
    const c = update();
    if (!c || !c.ok || c.overflow) return;
    save(c.binary, sourceName, 'application/octet-stream');
  }));
  ui.downloadText.addEventListener('click', guarded(() => {
    update();
    save(stringToBytes(getText()).bytes, textName(), 'text/plain');
  }));

  function fail(error) {
    ui.loadStatus.textContent = 'The converter failed: ' + (error && error.message || error);
    ui.loadStatus.classList.add('error');
  }

  window.olvxPage = { getText, setText: guarded(setText) };

  createOlvxModule({ wasmBinary: base64ToBytes(olvxWasmBase64) }).then((module) => {
    core = module;
    ui.file.disabled = false;
    ui.options.disabled = false;
    ui.loadStatus.textContent = 'Ready.';
    update();
    document.documentElement.dataset.olvxReady = 'true';
  }, fail);
})();
