// The binary file beside the text: its records (offset, length, key, what the definition
// holds) and its bytes as a hex dump, linked to the text both ways. Which bytes a definition
// gave is found by the library itself: the text up to the start of each definition is
// compiled, and a definition's record is what its part of the text added to the file.

const RowBytes = 16;
const MaxLinkedDefinitions = 2000;

function hex2(b) {
  return b.toString(16).toUpperCase().padStart(2, '0');
}

/// A record's items in words: each command's name, its character or where its jump leads;
/// characters of the same command one after another shown together.
function describeItems(core, items) {
  const parts = [];
  let run = null;
  for (const item of items) {
    const name = item.name || '#' + item.opcode;
    if (item.operand === 'character' && item.character >= 0) {
      const glyph = item.character < 32 ? '·' : core.glyphOf[item.character];
      if (run && run.name === name) {
        run.text += glyph;
        continue;
      }
      run = { name, text: glyph };
      parts.push(run);
      continue;
    }
    run = null;
    if (item.operand === 'label') parts.push({ name, jump: item.complete ? item.jumpTarget : null });
    else parts.push({ name });
  }
  return parts.map((p) => (p.text !== undefined ? p.name + ' "' + p.text + '"'
      : p.jump !== undefined ? p.name + (p.jump === null ? ' (cut short)' : ' \u2192' + p.jump)
      : p.name)).join(' ');
}

function recordLine(core, rec) {
  const keys = [rec.firstKeyName || '#' + rec.firstKey];
  if (rec.secondKey) keys.push(rec.secondKeyName || '#' + rec.secondKey);
  return keys.join(' ') + ': ' + describeItems(core, rec.items);
}

export class Records {
  constructor(core, { list, hex, status, reveal, tokens, cursor }) {
    this.core = core;
    this.list = list;
    this.hex = hex;
    this.status = status;
    this.reveal = reveal;
    this.tokens = tokens;
    this.cursor = cursor;
    this.records = [];
    this.timer = 0;
    this.currentDefinition = -2;
    this.shownFor = null;
    this.broken = null;
    this.byteSpans = [];
    this.definitionAtCursor = -1;
    list.addEventListener('click', (e) => {
      const li = e.target.closest('li[data-index]');
      if (li) this.revealRecord(this.records[Number(li.dataset.index)]);
    });
    list.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' && e.key !== ' ') return;
      const li = e.target.closest('li[data-index]');
      if (!li) return;
      e.preventDefault();
      this.revealRecord(this.records[Number(li.dataset.index)]);
    });
    hex.addEventListener('click', (e) => {
      const span = e.target.closest('[data-at]');
      if (!span) return;
      const at = Number(span.dataset.at);
      const r = this.records.find((x) => at >= x.offset && at < x.offset + x.length);
      if (r) this.revealRecord(r);
    });
  }

  revealRecord(r) {
    if (!r || r.from === undefined) return;
    this.reveal(r.from);
  }

  /// Shows the records of a compile a moment after the text stops changing.
  showLater(c) {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.show(c), 60);
  }

  /// A binary file that the loader refused, or null once a file was opened.
  showOpened(broken) {
    this.broken = broken;
    if (broken) this.showBroken(broken);
  }

  /// The records of compile `c`: where each definition's bytes are in the binary file.
  recordsOf(c) {
    const bytes = c.enc.bytes;
    const starts = [];
    for (const t of c.tokens) {
      if (t.definition >= 0 && starts[t.definition] === undefined) starts[t.definition] = t.offset;
    }
    const found = [];
    if (c.binary.length <= this.core.limits.headerSize || starts.length === 0) return found;
    // Each definition costs a compile of the text before it; past this many, the records are
    // listed without their definitions.
    if (starts.length > MaxLinkedDefinitions) return null;
    let previous = this.core.compile(bytes.subarray(0, starts[0] || 0), c.options).binary.length;
    for (let d = 0; d < starts.length; ++d) {
      if (starts[d] === undefined) continue;
      let end = bytes.length;
      for (let e = d + 1; e < starts.length; ++e) {
        if (starts[e] !== undefined) {
          end = starts[e];
          break;
        }
      }
      const length = end >= bytes.length ? c.binary.length
          : this.core.compile(bytes.subarray(0, end), c.options).binary.length;
      if (length > previous) {
        found.push({ offset: previous, length: length - previous, definition: d,
                     from: c.enc.byteToIndex[starts[d]], to: c.enc.byteToIndex[end],
                     startByte: starts[d], endByte: end });
      }
      previous = Math.max(previous, length);
      if (length >= c.binary.length) break;
    }
    return found;
  }

  show(c) {
    // A refused file stays shown until the text changes.
    if (this.broken && c.key !== this.broken.key) this.broken = null;
    if (this.broken) return;
    if (this.shownFor === c) return;
    this.shownFor = c;
    const walk = this.core.inspect(c.binary);
    const byOffset = new Map(walk.records.map((r) => [r.offset, r]));
    this.records = this.recordsOf(c) ||
        walk.records.map((r) => ({ offset: r.offset, length: r.length, definition: -2 }));
    this.list.textContent = '';
    this.records.forEach((r, i) => {
      const li = document.createElement('li');
      li.dataset.index = String(i);
      li.dataset.offset = String(r.offset);
      li.dataset.length = String(r.length);
      li.tabIndex = 0;
      const where = document.createElement('span');
      where.className = 'where';
      where.textContent = r.offset + '+' + r.length;
      const what = document.createElement('span');
      what.className = 'what';
      const rec = byOffset.get(r.offset);
      const line = rec ? recordLine(this.core, rec) : '';
      what.textContent = line.length > 80 ? line.slice(0, 79) + '\u2026' : line;
      li.dataset.keys = rec ? String(rec.firstKey) : '';
      li.title = 'Bytes ' + r.offset + ' to ' + (r.offset + r.length - 1) +
          ' of the binary file; select to show its definition';
      li.append(where, ' ', what);
      this.list.appendChild(li);
    });
    this.status.textContent = this.records.length + ' record(s), ' + c.binary.length + ' bytes.';
    this.status.dataset.offset = '';
    this.dump(c.binary, null);
    this.currentDefinition = -2;
    this.follow(null, this.cursor());
  }

  /// A file the loader refuses: its records as far as they decode, then where and why the
  /// loader stops.
  showBroken(broken) {
    const walk = this.core.inspect(broken.bytes);
    this.records = [];
    this.shownFor = null;
    this.list.textContent = '';
    for (const rec of walk.records) {
      const li = document.createElement('li');
      li.dataset.offset = String(rec.offset);
      li.dataset.length = String(rec.length);
      li.textContent = rec.offset + '+' + rec.length + ' ' + recordLine(this.core, rec);
      this.list.appendChild(li);
    }
    const first = walk.breaks[0];
    const stop = first ? first.offset : walk.end;
    this.status.textContent = broken.name + ' does not decode from byte ' + stop + ': ' +
        (first ? first.text : broken.diagnostics.map((d) => d.message).join(' '));
    this.status.dataset.offset = String(stop);
    this.dump(broken.bytes, stop);
  }

  /// The bytes as rows of 16: offset, bytes in hex, their glyphs.
  dump(bytes, stopsAt) {
    const frag = document.createDocumentFragment();
    this.byteSpans = [];
    for (let row = 0; row < bytes.length; row += RowBytes) {
      const line = document.createElement('div');
      line.className = 'row';
      const off = document.createElement('span');
      off.className = 'off';
      off.textContent = row.toString(16).padStart(4, '0');
      line.appendChild(off);
      const glyphs = document.createElement('span');
      glyphs.className = 'glyphs';
      let text = '';
      for (let i = row; i < Math.min(row + RowBytes, bytes.length); ++i) {
        const span = document.createElement('span');
        span.dataset.at = String(i);
        span.textContent = hex2(bytes[i]);
        if (stopsAt !== null && stopsAt !== undefined && i >= stopsAt) span.className = 'bad';
        line.appendChild(span);
        this.byteSpans.push(span);
        const g = this.core.glyphOf[bytes[i]];
        text += bytes[i] < 32 ? '·' : g;
      }
      glyphs.textContent = text;
      line.appendChild(glyphs);
      frag.appendChild(line);
    }
    this.hex.textContent = '';
    this.hex.appendChild(frag);
  }

  /// Marks the record of the definition at editor position `pos`.
  follow(state, pos) {
    const tokens = this.tokens();
    let lo = 0;
    let hi = tokens.length - 1;
    let found = -1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (tokens[mid].from <= pos) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    this.definitionAtCursor = found >= 0 ? tokens[found].definition : -1;
    this.highlight(this.definitionAtCursor);
  }

  highlight(definition) {
    if (definition === this.currentDefinition) return;
    this.currentDefinition = definition;
    for (const li of this.list.querySelectorAll('[aria-current]')) li.removeAttribute('aria-current');
    for (const s of this.hex.querySelectorAll('.cur')) s.classList.remove('cur');
    const index = this.records.findIndex((r) => r.definition === definition);
    if (index < 0) return;
    const r = this.records[index];
    const li = this.list.children[index];
    li.setAttribute('aria-current', 'true');
    li.scrollIntoView({ block: 'nearest' });
    let first = null;
    for (let i = r.offset; i < r.offset + r.length; ++i) {
      const s = this.byteSpans[i];
      if (!s) break;
      s.classList.add('cur');
      if (!first) first = s;
    }
    if (first) first.scrollIntoView({ block: 'nearest' });
  }
}
