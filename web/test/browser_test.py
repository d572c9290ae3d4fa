#!/usr/bin/python3
"""The page in a real browser, checked against the native olvx.

Headless Chromium, driven through Selenium, loads the built page from a static server on
127.0.0.1 and from the file system, opens binary macro files in it, types, clicks the
downloads, and compares every text and every downloaded file with what the native olvx
writes for the same input:

  browser_test.py --page build-web/page --olvx build/olvx \
      --samples-tool build/web/olvx_web_samples --axe web/node_modules/axe-core/axe.min.js

The screenshots are kept beside the page's folder (web-test-*.png). It prints what the page
loads, compressed, and how long a keystroke in a full file takes to reach the marks (a
measurement, not a check). Exits 1 when a check fails.
"""

import argparse
import base64
import functools
import gzip
import http.server
import json
import statistics
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
HEADER_PREFIX = b"* Converted by OLVX from: "
LIMIT_TEXT = "4096 bytes"

# The editor's characters: code page 437's glyphs from 127 on, ASCII (controls included) below.
GLYPHS = [chr(b) for b in range(127)] + ["\u2302"] + [bytes([b]).decode("cp437")
                                                     for b in range(128, 256)]
BYTE_OF = {g: b for b, g in enumerate(GLYPHS)}


def cp437_text(data):
    return "".join(GLYPHS[b] for b in data)


def cp437_bytes(text):
    """The bytes of a text in code page 437; a character it lacks is left out, as the page
    leaves it out of the files."""
    return bytes(BYTE_OF[c] for c in text if c in BYTE_OF)


class Checks:
    """Collects failed checks so that one run reports all of them."""

    def __init__(self):
        self.failures = []
        self.count = 0

    def check(self, condition, what):
        self.count += 1
        if not condition:
            self.failures.append(what)
            print("FAIL:", what, flush=True)
        return condition

    def equal(self, actual, expected, what):
        if actual == expected:
            return self.check(True, what)
        return self.check(False, f"{what}\n  expected: {shorten(expected)}\n  actual:   {shorten(actual)}")


def shorten(value):
    text = repr(value)
    return text if len(text) < 600 else text[:600] + "..."


# ---- the native program -------------------------------------------------------------------


class Olvx:
    """Runs the native olvx in a work folder of its own."""

    def __init__(self, binary, work):
        self.binary = str(pathlib.Path(binary).resolve())
        self.work = work

    def run(self, *args):
        result = subprocess.run([self.binary, *args], cwd=self.work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        return result.returncode, result.stdout

    def text_of(self, mac_path, switches=(), options=()):
        """What `olvx MAC x.txt /T /A-` writes: (text or None, console output)."""
        out = os.path.join(self.work, "cli-out.txt")
        if os.path.exists(out):
            os.remove(out)
        _, console = self.run(*options, str(mac_path), out, "/T", "/A-", *switches)
        text = pathlib.Path(out).read_bytes() if os.path.exists(out) else None
        return text, console

    def binary_of(self, text, options=()):
        """What `olvx x.mac TEXT /B /A-` writes for these bytes: (binary or None, console)."""
        src = os.path.join(self.work, "cli-in.txt")
        out = os.path.join(self.work, "cli-out.mac")
        pathlib.Path(src).write_bytes(text)
        if os.path.exists(out):
            os.remove(out)
        _, console = self.run(*options, out, src, "/B", "/A-")
        binary = pathlib.Path(out).read_bytes() if os.path.exists(out) else None
        return binary, console


MESSAGE = re.compile(rb"\r\nOLVX (Warning|Error)(?: \((\d+),(\d+)\))?:  ")


def console_messages(console):
    """The messages of a console output: (severity, line, column, text and what follows it
    up to the next message: progress dots, BEL, the final CR LF)."""
    found = []
    matches = list(MESSAGE.finditer(console))
    for i, m in enumerate(matches):
        end = matches[i + 1].start() if i + 1 < len(matches) else len(console)
        found.append((m.group(1).decode().lower(), int(m.group(2) or 0), int(m.group(3) or 0),
                      console[m.end():end]))
    return found


def same_messages(page, console, utf8=False):
    """True when the page's messages are the console's, in order: a console message is the
    page's text followed only by progress dots, BEL and line ends."""
    cli = console_messages(console)
    if len(page) != len(cli):
        return False
    for p, c in zip(page, cli):
        # A message of a UTF-8 text holds the text's bytes, which the page shows as UTF-8 (a
        # byte of no character as U+FFFD).
        text = (p["message"].encode("utf-8") if utf8 else cp437_bytes(p["message"]))
        if utf8:
            c = c[:3] + (c[3].decode("utf-8", "replace").encode("utf-8"),)
        if (p["severity"], p["line"], p["column"]) != c[:3] or not c[3].startswith(text):
            return False
        if c[3][len(text):].strip(b".\a\r\n") != b"":
            return False
    return True


class Library:
    """The library's own messages for a text, through the samples tool."""

    def __init__(self, tool, work):
        self.tool = tool
        self.path = os.path.join(work, "library-in.txt")

    def messages(self, text, utf8=False):
        pathlib.Path(self.path).write_bytes(text)
        out = subprocess.run([self.tool, "--diagnostics", self.path] + (["utf8"] if utf8 else []),
                             check=True, stdout=subprocess.PIPE, timeout=30).stdout.decode()
        found = []
        for line in out.splitlines():
            severity, l, c, e, code = line.split(" ")
            found.append((severity, int(l), int(c), int(e), code))
        return found


def page_codes(b):
    """The page's messages as (severity, line, column, end column, code)."""
    return [(d["severity"], d["line"], d["column"], d["endColumn"], d["code"])
            for d in b.page_messages()]


def with_file_name(cli_text, name):
    """olvx names the file in the header comment by its full path; a page knows its name only."""
    if cli_text is None:
        return None
    eol = b"\r\n" if b"\r\n" in cli_text[:200] else b"\n"
    lines = cli_text.split(eol, 2)
    if len(lines) == 3 and lines[1].startswith(HEADER_PREFIX):
        path = lines[1][len(HEADER_PREFIX):]
        lines[1] = HEADER_PREFIX + path.rsplit(b"/", 1)[-1]
        assert path.rsplit(b"/", 1)[-1] == name.encode("utf-8"), (path, name)
    return eol.join(lines)


# ---- the browser ----------------------------------------------------------------------------


def local_url(url, port):
    scheme = urllib.parse.urlsplit(url).scheme
    if scheme in ("file", "blob", "data", "about", "chrome", "devtools", "chrome-extension"):
        return True
    parts = urllib.parse.urlsplit(url)
    return parts.hostname == "127.0.0.1" and (port is None or parts.port == port)


class Browser:
    def __init__(self, chromium, chromedriver, downloads, profile):
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        flags = ["--headless=new", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-quic", "--disable-default-apps", "--disable-extensions",
                 "--window-size=1280,1100", f"--user-data-dir={profile}"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        for flag in flags:
            options.add_argument(flag)
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
            "safebrowsing.enabled": False,
        })
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(chromedriver), options=options)
        self.driver.set_script_timeout(30)
        self.downloads = downloads
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": downloads})
        self.requests = []
        self.console = []

    def quit(self):
        self.driver.quit()

    def collect_logs(self):
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                self.requests.append(message["params"]["request"]["url"])
        for entry in self.driver.get_log("browser"):
            self.console.append(entry)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, what, timeout=15):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(
                lambda d: condition())
        except TimeoutException:
            raise AssertionError(f"timed out waiting for {what}")

    def open_page(self, url):
        self.driver.get(url)
        self.wait(lambda: self.js("return document.documentElement.dataset.olvxReady") == "true",
                  "the converter to load")

    def opened(self):
        return int(self.js("return document.documentElement.dataset.olvxOpened || '0'"))

    def open_mac(self, path):
        """Opens a binary macro file through #mac-file and waits until the page has read it."""
        before = self.opened()
        self.driver.find_element(By.ID, "mac-file").send_keys(str(path))
        self.wait(lambda: self.opened() > before, f"the page to open {path}")

    def drop_mac(self, name, data):
        """Drops a file on the drop zone, as a user drags one from the desktop."""
        before = self.opened()
        self.js("""
            const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], arguments[0]));
            const zone = document.getElementById('drop-zone');
            for (const type of ['dragenter', 'dragover', 'drop'])
              zone.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true,
                                                      cancelable: true}));
        """, name, base64.b64encode(data).decode("ascii"))
        self.wait(lambda: self.opened() > before, f"the page to open the dropped {name}")

    def utf8(self):
        return self.js("return document.getElementById('opt-encoding').value") == "utf8"

    def text(self):
        """The text as the text download holds it: code page 437 or UTF-8, as chosen."""
        text = self.js("return olvxPage.getText()")
        return text.encode("utf-8") if self.utf8() else cp437_bytes(text)

    def set_text(self, data):
        self.js("olvxPage.setText(arguments[0])",
                data.decode("utf-8", "replace") if self.utf8() else cp437_text(data))

    def set_mode(self, utf8=False, lf=False):
        """The text file's encoding and line ends, chosen as a user does."""
        self.js("""
            for (const [id, value] of [['opt-encoding', arguments[0]], ['opt-eol', arguments[1]]]) {
              const select = document.getElementById(id);
              if (select.value === value) continue;
              select.value = value;
              select.dispatchEvent(new Event('change', {bubbles: true}));
            }""", "utf8" if utf8 else "cp437", "lf" if lf else "crlf")

    def diagnostics(self):
        """The message list as shown: one item for each message, folded."""
        return self.js("""
            return [...document.querySelectorAll('#diagnostics li')].map((li) => ({
              severity: li.dataset.severity, line: Number(li.dataset.line),
              column: Number(li.dataset.column), code: li.dataset.code,
              count: Number(li.dataset.count), text: li.textContent}));""")

    def page_messages(self):
        """Every message of the text, unfolded, as the library gave it."""
        return self.js("return olvxPage.getDiagnostics()")

    def editor(self):
        return self.driver.find_element(By.CSS_SELECTOR, "#text .cm-content")

    def cursor(self):
        c = self.js("return olvxPage.getCursor()")
        return (c["line"], c["column"])

    def by_id(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def set_layout(self, layout):
        """Sets the layout controls as a user does, each change laying the text out again."""
        self.js("""
            document.getElementById('options-box').open = true;
            const layout = arguments[0];
            for (const [id, value] of Object.entries(layout)) {
              const input = document.getElementById(id);
              if (input.type === 'checkbox') {
                if (input.checked === value) continue;
                input.checked = value;
              } else {
                if (input.value === String(value)) continue;
                input.value = String(value);
              }
              input.dispatchEvent(new Event('change', {bubbles: true}));
            }""", layout)

    def download(self, button_id, name):
        """Clicks a download button and returns the saved file's bytes."""
        for entry in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, entry))
        self.by_id(button_id).click()
        path = os.path.join(self.downloads, name)

        def done():
            entries = os.listdir(self.downloads)
            return (name in entries and not any(e.endswith(".crdownload") for e in entries))
        self.wait(done, f"the download of {name}")
        return pathlib.Path(path).read_bytes()


DEFAULT_LAYOUT = {"opt-width": 80, "opt-indent": 9, "opt-continuation": False,
                  "opt-double-quotes": True, "opt-underscores": False, "opt-mixed-case": True}


def switches_of(layout):
    flag = lambda on: "+" if on else "-"
    return (f"/W{layout['opt-width']}", f"/I{layout['opt-indent']}",
            f"/C{flag(layout['opt-continuation'])}", f"/Q{flag(layout['opt-double-quotes'])}",
            f"/U{flag(layout['opt-underscores'])}", f"/M{flag(layout['opt-mixed-case'])}")


LAYOUTS = [
    DEFAULT_LAYOUT,
    dict(DEFAULT_LAYOUT, **{"opt-width": 60, "opt-indent": 5, "opt-continuation": True}),
    dict(DEFAULT_LAYOUT, **{"opt-double-quotes": False, "opt-underscores": True,
                            "opt-mixed-case": False}),
    dict(DEFAULT_LAYOUT, **{"opt-width": 132, "opt-indent": 0}),
]


# ---- the checks ------------------------------------------------------------------------------


def check_example(t, b, olvx, work, shot):
    """The bundled example: opened, compared, typed into, downloaded."""
    mac = os.path.join(work, "macros.mac")
    olvx.run(mac, str(ROOT / "examples" / "macros.txt"), "/B", "/A-")
    example = pathlib.Path(mac).read_bytes()

    b.open_mac(mac)
    cli_text, _ = olvx.text_of(mac)
    t.equal(b.text(), with_file_name(cli_text, "macros.mac"), "the example's text is olvx /T's")
    t.equal(b.by_id("size").text, f"{len(example)} / 4096 bytes", "the size of the example")
    t.equal(b.diagnostics(), [], "the example's text has no messages")
    t.check(b.by_id("size-limit").get_attribute("hidden") is not None, "no limit stated")
    t.equal(b.download("download-mac", "macros.mac"), example,
            "#download-mac saves the example's binary file")
    t.equal(b.download("download-text", "macros.txt"), b.text(), "#download-text saves the text")

    # Each change of a switch lays the file out again, as olvx /T does with that switch.
    for layout in LAYOUTS[1:] + [dict(DEFAULT_LAYOUT, **{"opt-width": 20, "opt-indent": 61})]:
        b.set_layout(layout)
        cli_text, _ = olvx.text_of(mac, switches_of(layout))
        t.equal(b.text(), with_file_name(cli_text, "macros.mac"),
                f"the example laid out with {' '.join(switches_of(layout))}")
    b.set_layout(DEFAULT_LAYOUT)
    laid_out = b.text()
    t.equal(laid_out, with_file_name(olvx.text_of(mac)[0], "macros.mac"),
            "the default switches give the first text again")

    # A command that does not exist, typed at the end: its warning, where the console puts it,
    # and its underline at that token.
    b.editor().click()
    b.editor().send_keys(Keys.CONTROL, Keys.END)
    typed = "f8   CursorUp NoSuchCommand EndLine"
    b.editor().send_keys(typed, Keys.ESCAPE, Keys.ENTER)
    b.wait(lambda: any("nosuchcommand" in d["text"].lower() for d in b.diagnostics()),
           "the warning about the typed command")
    text = b.text()
    lines = text.split(b"\r\n")
    t.check(text.startswith(laid_out), "typing kept the text before the cursor")
    typed_line = lines.index(typed.encode()) + 1
    typed_column = typed.index("NoSuchCommand") + 1
    cli_binary, console = olvx.binary_of(text)
    page = b.page_messages()
    t.check(same_messages(page, console),
            f"the messages are olvx /B's: {page} / {console!r}")
    warning = [d for d in b.diagnostics() if "nosuchcommand" in d["text"].lower()]
    t.equal([(d["severity"], d["line"], d["column"]) for d in warning],
            [("warning", typed_line, typed_column)], "the typed command's warning and its place")
    t.equal(underlines(b, "warning"), [(typed_line, "NoSuchCommand")],
            "the warning is underlined at its token, on its line")
    t.check(b.js("return document.querySelectorAll('.cm-gutter-lint .cm-lint-marker-warning')"
                 ".length") >= 1, "the warning has its mark in the gutter")
    t.equal(b.download("download-mac", "macros.mac"), cli_binary,
            "#download-mac saves olvx /B of the typed text")
    t.equal(b.by_id("size").text, f"{len(cli_binary)} / 4096 bytes", "the size follows the text")
    last = record_spans(cli_binary)[-1]
    current = lambda: b.js("return [...document.querySelectorAll('#records li[aria-current=true]')]"
                           ".map((li) => [Number(li.dataset.offset), Number(li.dataset.length)])")
    try:
        b.wait(lambda: [tuple(x) for x in current()] == [last], "the typed definition's record")
    except AssertionError:
        pass
    t.equal([tuple(x) for x in current()], [last],
            "after typing, the record of the definition at the cursor is marked")

    # The message is a link to its place in the text.
    b.driver.find_element(By.CSS_SELECTOR, "#diagnostics li[data-severity=warning] a").click()
    t.equal(b.cursor(), (typed_line, typed_column),
            "the message's link puts the cursor on its line and column")
    t.check(b.js("return document.activeElement.classList.contains('cm-content')"),
            "and the focus in the editor")

    # The screenshot: the window of a laptop, the cursor in the typed definition.
    b.driver.set_window_rect(width=1280, height=757)
    b.js("document.getElementById('options-box').open = false")
    b.js("olvxPage.setCursor(arguments[0], 6)", typed_line)
    b.wait(lambda: b.js("return !!document.querySelector('#records li[aria-current=true]')"),
           "the typed definition's record")
    b.js("window.scrollTo(0, 0)")
    b.driver.save_screenshot(shot)
    b.driver.set_window_rect(width=1280, height=1100)
    t.check(os.path.getsize(shot) > 0, "the screenshot is kept")

    # While the text has a message, a change of the switches leaves it alone and says why.
    b.set_layout(LAYOUTS[1])
    t.equal(b.text(), text, "a text with a message is not laid out again")
    t.check("without messages" in b.by_id("layout-status").text, "the page says why")
    b.set_layout(DEFAULT_LAYOUT)
    # Edited into a text without messages, it is laid out again from what it compiles to.
    fixed = text.replace(b" NoSuchCommand", b"")
    b.set_text(fixed)
    b.set_layout(LAYOUTS[1])
    relaid = os.path.join(work, "relaid")
    os.makedirs(relaid)
    pathlib.Path(relaid, "macros.mac").write_bytes(olvx.binary_of(fixed)[0])
    t.equal(b.text(), with_file_name(
        olvx.text_of(os.path.join(relaid, "macros.mac"), switches_of(LAYOUTS[1]))[0],
        "macros.mac"), "an edited text is laid out again from what it compiles to")
    t.equal(b.by_id("layout-status").text, "", "and the page says nothing more")
    b.set_layout({"opt-width": "wide"})
    t.check("whole number" in b.by_id("layout-status").text, "a width that is no number")
    b.set_layout(DEFAULT_LAYOUT)

    # The drop zone takes a file dragged onto it.
    b.set_text(b"")
    b.drop_mac("dropped.mac", example)
    t.equal(b.text(), with_file_name(olvx.text_of(mac)[0], "macros.mac").replace(
        b"from: macros.mac", b"from: dropped.mac"), "a file dropped on the drop zone")
    t.equal(b.download("download-mac", "dropped.mac"), example,
            "the download takes the dropped file's name")
    return mac


def underlines(b, severity):
    """The underlined runs of text of a severity: (line, text), runs on a line joined."""
    runs = b.js("""
        return [...document.querySelectorAll('#text .cm-lintRange-' + arguments[0])].map(
            (el) => [olvxPage.lineOf(el), el.textContent]);""", severity)
    joined = []
    for line, text in runs:
        if joined and joined[-1][0] == line:
            joined[-1] = (line, joined[-1][1] + text)
        else:
            joined.append((line, text))
    return joined


def check_code_page(t, b, olvx, work):
    """The editor's bytes both ways: glyphs of code page 437 shown and stored as those bytes; a
    character outside the code page marked and kept out; UTF-8 text as olvx --utf8 has it."""
    source = b'f1 "\xb0\xb1\xb2 caf\x82 \xc9\xcd\xbb"\r\nf2 isCurrChar \'\x9c\' JTrue x CursorDown x:\r\n'
    mac = os.path.join(work, "glyphs.mac")
    binary, _ = olvx.binary_of(source)
    pathlib.Path(mac).write_bytes(binary)
    b.set_mode(utf8=False)
    b.open_mac(mac)
    shown = b.js("return olvxPage.getText()")
    t.check('"\u2591\u2592\u2593 caf\u00e9 \u2554\u2550\u2557"' in shown,
            f"the glyphs show as the editor shows them: {shown!r}")
    t.equal(b.download("download-mac", "glyphs.mac"), binary,
            "the binary file of box-drawing and accented glyphs comes back byte for byte")
    cli_text, _ = olvx.text_of(mac)
    t.equal(b.download("download-text", "glyphs.txt"), with_file_name(cli_text, "glyphs.mac"),
            "its text is olvx /T's bytes")
    # The same file as UTF-8: the text is olvx --utf8 /T's, and compiles to the same file.
    b.set_mode(utf8=True)
    utf8_text, _ = olvx.text_of(mac, options=("--utf8",))
    t.equal(b.download("download-text", "glyphs.txt"), with_file_name(utf8_text, "glyphs.mac"),
            "as UTF-8 the text is olvx --utf8 /T's")
    t.equal(b.download("download-mac", "glyphs.mac"), binary,
            "and the UTF-8 text gives the same binary file")

    # Typed glyphs are stored as their bytes; the euro sign has no byte: marked, kept out.
    b.set_mode(utf8=False)
    b.js("olvxPage.setText('f1 \"\u00e9\u2591\u20ac!\"\\r\\n')")
    t.equal(b.js("return olvxPage.getText()"), 'f1 "\u00e9\u2591\u20ac!"\r\n',
            "the editor holds the character")
    t.equal(b.js("return [...document.querySelectorAll('#text .not-in-code-page')]"
                 ".map((e) => e.textContent)"), ["\u20ac"], "the euro sign is marked at its place")
    t.equal(underlines(b, "error"), [(1, "\u20ac")], "and underlined as an error")
    t.check("code page 437" in b.by_id("text-status").text, "the page says it is left out")
    t.equal(b.download("download-text", "glyphs.txt"), b'f1 "\x82\xb0!"\r\n',
            "the saved text holds the glyphs' bytes and not the euro sign")
    t.equal(b.download("download-mac", "glyphs.mac"), olvx.binary_of(b'f1 "\x82\xb0!"\r\n')[0],
            "and so does the binary file")
    # As UTF-8 the text keeps it, and the compiler's own warning marks it.
    b.set_mode(utf8=True)
    typed = 'f1 "\u00e9\u2591\u20ac!"\r\n'.encode("utf-8")
    t.equal(b.download("download-text", "glyphs.txt"), typed, "the UTF-8 text keeps the euro sign")
    cli_binary, console = olvx.binary_of(typed, ("--utf8",))
    t.check(same_messages(b.page_messages(), console, utf8=True),
            f"the messages are olvx --utf8 /B's: {b.page_messages()} / {console!r}")
    t.equal(b.download("download-mac", "glyphs.mac"), cli_binary,
            "the binary file is olvx --utf8 /B's")
    t.equal([(line, text) for line, text in underlines(b, "warning")], [(1, "\u20ac")],
            "the compiler's warning is marked at the character")
    b.set_mode(utf8=False)


def check_text_files(t, b, olvx, work):
    """A text macro file opens in the editor and compiles, by the chooser and by dropping."""
    source = (b"* A text file\r\nf1 CursorDown NoSuchCommand\r\n     \"caf\x82\"\r\n"
              b"f2 Jump nowhere\r\n")
    path = os.path.join(work, "opened.txt")
    pathlib.Path(path).write_bytes(source)
    b.open_mac(path)
    t.equal(b.text(), source, "a text file opens as it is (code page 437)")
    t.equal(b.js("return document.getElementById('opt-encoding').value"), "cp437",
            "read as code page 437")
    cli_binary, console = olvx.binary_of(source)
    t.check(same_messages(b.page_messages(), console),
            f"the opened text's messages are olvx /B's: {b.page_messages()}")
    t.equal(b.download("download-mac", "opened.mac"), cli_binary,
            "and its binary file is olvx /B's")
    utf8_source = 'f3 "\u2591 caf\u00e9" CursorUp\n* LF line ends\n'.encode("utf-8")
    b.drop_mac("dropped.txt", utf8_source)
    t.equal(b.js("return [document.getElementById('opt-encoding').value,"
                 " document.getElementById('opt-eol').value]"), ["utf8", "lf"],
            "a dropped UTF-8 text file with LF line ends is read as such")
    t.equal(b.text(), utf8_source, "and shown as it is")
    cli_binary, console = olvx.binary_of(utf8_source, ("--utf8",))
    t.equal(b.download("download-mac", "dropped.mac"), cli_binary,
            "its binary file is olvx --utf8 /B's")
    b.set_mode(utf8=False)
    # A text larger than the page opens is refused, and the text stays.
    before = b.text()
    big = os.path.join(work, "big.txt")
    pathlib.Path(big).write_bytes(b"* a comment\r\n" * 100000)
    b.open_mac(big)
    t.check("up to" in b.by_id("load-status").text, "a text file too large for the page is refused")
    t.equal(b.text(), before, "and the text stays as it was")


def definition_lines(text):
    """The line (from 1) of each definition of a text: a line that starts with a key."""
    found = []
    for n, line in enumerate(text.split(b"\r\n"), 1):
        if line and line[:1] not in (b" ", b"\t", b"*"):
            found.append(n)
    return found


def record_spans(binary):
    """(offset, length) of each record of a binary macro file, read by the test itself."""
    spans, p = [], 7
    while p + 6 <= len(binary):
        n = binary[p] | binary[p + 1] << 8
        spans.append((p, 6 + n))
        p += 6 + n
    return spans


def check_records(t, b, olvx, mac):
    """The text linked to the bytes: the record of the definition under the cursor is marked,
    and a record or a byte brings its definition to the cursor."""
    b.set_mode(utf8=False)
    b.open_mac(mac)
    binary = pathlib.Path(mac).read_bytes()
    text = b.text()
    spans = record_spans(binary)
    lines = definition_lines(text)
    b.wait(lambda: len(b.js("return document.querySelectorAll('#records li')")) == len(spans),
           "the records list")
    listed = b.js("return [...document.querySelectorAll('#records li')].map("
                  "(li) => [Number(li.dataset.offset), Number(li.dataset.length)])")
    t.equal([tuple(x) for x in listed], spans, "#records lists every record's offset and length")
    t.equal(len(lines), len(spans), "the example has one record for each definition")
    for k in (0, len(spans) // 2, len(spans) - 1):
        b.js("olvxPage.setCursor(arguments[0], 3)", lines[k])
        current = b.js("return [...document.querySelectorAll('#records li[aria-current=true]')]"
                       ".map((li) => [Number(li.dataset.offset), Number(li.dataset.length)])")
        t.equal([tuple(x) for x in current], [spans[k]],
                f"the cursor in definition {k + 1} marks its record")
        marked = b.js("return [...document.querySelectorAll('#hex .cur')].map("
                      "(s) => Number(s.dataset.at))")
        t.equal(marked, list(range(spans[k][0], spans[k][0] + spans[k][1])),
                "and its bytes in the hex dump")
    b.js("olvxPage.setCursor(1, 1)")
    b.driver.find_element(By.CSS_SELECTOR, f"#records li[data-offset='{spans[-2][0]}']").click()
    t.equal(b.cursor()[0], lines[-2], "a click on a record brings its definition to the cursor")
    b.driver.find_element(By.CSS_SELECTOR, f"#hex [data-at='{spans[1][0] + 3}']").click()
    t.equal(b.cursor()[0], lines[1], "a click on a byte brings its definition to the cursor")
    # By keyboard alone: Tab leaves the editor, a record is chosen with Enter.
    b.editor().click()
    b.editor().send_keys(Keys.TAB)
    t.check(not b.js("return document.activeElement.classList.contains('cm-content')"),
            "Tab moves the focus out of the editor")
    item = b.driver.find_element(By.CSS_SELECTOR, f"#records li[data-offset='{spans[0][0]}']")
    b.js("arguments[0].focus()", item)
    item.send_keys(Keys.ENTER)
    t.equal(b.cursor()[0], lines[0], "Enter on a record brings its definition to the cursor")


def check_share(t, b, page_url):
    """The share button puts the text into the address; that address gives the text back."""
    text = 'f1 "\u2591 shared" CursorDown 3\r\n     NoSuchCommand\r\n'
    b.js("olvxPage.setText(arguments[0])", text)
    b.by_id("share").click()
    b.wait(lambda: b.js("return location.hash").startswith("#text="), "the address with the text")
    address = b.js("return location.href")
    t.check(address.startswith(page_url), "the shared address is the page's own")
    b.driver.get("about:blank")
    b.open_page(address)
    t.equal(b.js("return olvxPage.getText()"), text, "the shared address restores the same text")
    t.check(len(b.diagnostics()) == 1, "and its messages")
    # An address that unpacks into more than any text the page opens is not taken.
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    bomb = packer.compress(b"* " + b"a" * (3 << 20)) + packer.flush()
    fragment = base64.urlsafe_b64encode(bomb).decode("ascii").rstrip("=")
    b.driver.get("about:blank")
    b.open_page(page_url + "#text=" + fragment)
    t.equal(b.js("return olvxPage.getText()"), "", "an address that unpacks too far is refused")
    b.driver.get("about:blank")
    b.open_page(page_url)


def check_layout(t, b, axe, shots):
    """The downloads in view at 1280x757, nothing wider than 390 px, and no serious or
    critical finding of axe-core."""
    def in_view(ids):
        return b.js("""
            return arguments[0].map((id) => {
              const r = document.getElementById(id).getBoundingClientRect();
              return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
            });""", ids)
    buttons = ["download-mac", "download-text", "share"]
    b.driver.set_window_rect(width=1280, height=757)
    b.js("window.scrollTo(0, 0)")
    t.equal(in_view(buttons), [True] * 3, "at 1280x757 the downloads are in view")
    b.js("window.scrollTo(0, document.body.scrollHeight)")
    t.equal(in_view(buttons), [True] * 3, "and stay in view when the page scrolls")
    b.js("window.scrollTo(0, 0)")
    b.driver.save_screenshot(os.path.join(shots, "web-test-1280.png"))
    b.driver.set_window_rect(width=390, height=844)
    width = b.js("return [document.documentElement.scrollWidth, innerWidth]")
    t.check(width[0] <= width[1], f"at 390 px nothing is wider than the window: {width}")
    b.driver.save_screenshot(os.path.join(shots, "web-test-390.png"))
    b.driver.set_window_rect(width=1280, height=1100)
    if axe is None:
        return
    b.js(pathlib.Path(axe).read_text(encoding="utf-8"))
    result = b.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {resultTypes: ['violations']}).then(
            (r) => done(r.violations.map((v) => ({id: v.id, impact: v.impact,
                                                    nodes: v.nodes.length}))),
            (e) => done([{id: 'axe failed: ' + e, impact: 'critical', nodes: 0}]));""")
    serious = [v for v in result if v["impact"] in ("serious", "critical")]
    t.equal(serious, [], "axe-core finds no serious or critical violation")
    print(f"axe-core: {len(result)} finding(s) in all: {result}", flush=True)


def measure(b, page_dir, sample):
    """What the page loads, compressed, and a keystroke in a full file to its marks."""
    total = 0
    for name in sorted(os.listdir(page_dir)):
        path = os.path.join(page_dir, name)
        if os.path.isfile(path) and not name.endswith(".png"):
            size = len(gzip.compress(pathlib.Path(path).read_bytes(), 9))
            print(f"  {name}: {size} bytes compressed", flush=True)
            total += size
    print(f"the page loads {total} bytes compressed", flush=True)
    b.open_mac(sample)
    times = b.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const content = document.querySelector('#text .cm-content');
        content.focus();
        olvxPage.setCursor(1, 2);
        const out = [];
        function step() {
          const t0 = performance.now();
          document.execCommand('insertText', false, out.length % 2 ? ' ' : 'x');
          requestAnimationFrame(() => {
            out.push([olvxPage.lastRefreshAt() - t0, olvxPage.lastRefreshParts()]);
            if (out.length < 60) setTimeout(step, 0); else done(out);
          });
        }
        step();""")
    size = b.js("return document.getElementById('size').textContent")
    total_ms = [x[0] for x in times]
    parts = {k: statistics.median(x[1][k] for x in times) for k in times[0][1]}
    print(f"keystroke to marks in a full file ({size}): median {statistics.median(total_ms):.1f} ms, "
          f"max {max(total_ms):.1f} ms over {len(times)} keystrokes; median parts: "
          + ", ".join(f"{k} {v:.1f} ms" for k, v in parts.items()), flush=True)
    return total


def check_editor(t, b):
    """Highlighting from the library's scanner, completion and hover from its tables."""
    b.set_mode(utf8=False)
    b.js("olvxPage.setText(arguments[0])",
         'f9   BegLine "Hello" #13 CursorDown 3 NoSuchCommand\r\n'
         '     top: isCurrChar \'x\' JTrue top * a comment\r\n')
    marks = b.js("""
        const line = document.querySelector('#text .cm-line');
        return [...document.querySelectorAll('#text .cm-content [class*=tok-]')].map((e) =>
            [e.className.split(' ').find((c) => c.startsWith('tok-')), e.textContent]);""")
    for kind, text in (("tok-key", "f9"), ("tok-command", "BegLine"), ("tok-string", '"Hello"'),
                       ("tok-charcode", "#13"), ("tok-number", "3"),
                       ("tok-unknown", "NoSuchCommand"), ("tok-label", "top:"),
                       ("tok-jump", "top"), ("tok-comment", "* a comment")):
        t.check([kind, text] in marks, f"{text!r} is coloured as {kind}: {marks}")
    # The rest of a line longer than the reader takes is read as the next line: a message
    # there is marked where its token is, on the same line of the editor.
    b.js("olvxPage.setText(arguments[0])",
         'f1 ' + 'CursorDown ' * 100 + '\r\n     EndLine NoSuchCommand\r\n')
    key = [d for d in b.page_messages() if d["code"] == "unknown-key"]
    runs = b.js("""
        return [...document.querySelectorAll('#text .cm-lintRange-warning')].map(
            (el) => [olvxPage.lineOf(el), el.textContent]);""")
    t.check(len(key) == 1 and key[0]["line"] == 2 and [1, "wn"] in runs,
            f"the key read from the rest of line 1 is marked there: {key} {runs[-3:]}")
    # Completion: a command name in a body, a key name at the start of a line.
    b.js("olvxPage.setText('f1 Cursor')")
    b.js("olvxPage.setCursor(1, 10)")
    b.editor().send_keys(Keys.CONTROL, " ")
    b.wait(lambda: b.js("return document.querySelectorAll('.cm-tooltip-autocomplete li').length") > 0,
           "the completion list")
    options = b.js("return [...document.querySelectorAll('.cm-tooltip-autocomplete li')]"
                   ".map((li) => li.textContent)")
    t.check(any(o.startswith("CursorDown") for o in options) and
            options[0].lower().startswith("cursor"),
            f"completion offers the commands that begin so: {options[:6]}")
    b.editor().send_keys(Keys.ESCAPE)
    b.js("olvxPage.setText('f1 CursorDown\\r\\n@greyh')")
    b.js("olvxPage.setCursor(2, 7)")
    b.editor().send_keys(Keys.CONTROL, " ")
    b.wait(lambda: b.js("return document.querySelectorAll('.cm-tooltip-autocomplete li').length") > 0,
           "the completion list of a key")
    options = b.js("return [...document.querySelectorAll('.cm-tooltip-autocomplete li')]"
                   ".map((li) => li.textContent)")
    t.check(bool(options) and options[0].startswith("@greyhome"),
            f"at a key spec completion offers key names: {options[:4]}")
    b.editor().send_keys(Keys.ESCAPE)
    # Hover: a command's table entry.
    b.js("olvxPage.setText('f1 CursorDown')")
    element = b.driver.find_element(By.CSS_SELECTOR, "#text .tok-command")
    from selenium.webdriver.common.action_chains import ActionChains
    ActionChains(b.driver).move_to_element(element).perform()
    b.wait(lambda: b.js("return !!document.querySelector('.table-hover')"), "the hover")
    t.check("opcode" in b.js("return document.querySelector('.table-hover').textContent"),
            "hovering a command shows its table entry")
    ActionChains(b.driver).move_by_offset(0, 300).perform()


def check_limits(t, b, olvx):
    """The 4096-byte limit: stated when the text needs more, both when compiling stops with
    an error and when it stops without one because the file is full."""
    def state():
        return (b.by_id("size").text, b.by_id("size-limit").get_attribute("hidden") is None,
                b.by_id("size-limit").text, b.by_id("download-mac").is_enabled())

    big = b"".join(b"f%d \"%s\"\r\n" % (n, b"x" * 300) for n in range(1, 9))
    b.set_text(big)
    cli_binary, console = olvx.binary_of(big)
    size, stated, limit_text, enabled = state()
    t.equal(size, f"{len(cli_binary)} / 4096 bytes", "the size of a text that does not fit")
    t.check(stated and LIMIT_TEXT in limit_text, f"the limit is stated: {limit_text!r}")
    t.check(not enabled, "a text that does not fit gives no binary file to download")
    t.check(same_messages(b.page_messages(), console), "the messages of a text that does not fit")
    check_folded(t, b, "a text that does not fit")

    # One message given fifteen times: listed once, each place still marked.
    repeated = b"f1 CursorDown\r\n" + b"     NoSuch CursorUp\r\n" * 15
    b.set_text(repeated)
    shown = b.diagnostics()
    t.equal([(d["code"], d["count"]) for d in shown], [("unknown-command", 15)],
            "fifteen equal messages are one item")
    t.check(shown[0]["text"].endswith("(15 times)"), f"that says how many: {shown[0]['text']!r}")
    t.equal(underlines(b, "warning"), [(n, "NoSuch") for n in range(2, 17)],
            "and each place is underlined")
    t.check(same_messages(b.page_messages(), olvx.binary_of(repeated)[1]),
            "the messages are still olvx /B's, one by one")

    # Five records of 806 bytes and one of 54 fill 4091 bytes; then the run stops silently.
    full = b"".join(b"f%d \"%s\"\r\n" % (n, b"a" * 400) for n in range(1, 6))
    full += b"f6 \"" + b"b" * 24 + b"\"\r\n"
    for extra, over in ((b"", False), (b"* only a comment\r\n\r\n", False),
                        (b"f9 CursorDown\r\n", True)):
        text = full + extra
        b.set_text(text)
        cli_binary, console = olvx.binary_of(text)
        size, stated, limit_text, enabled = state()
        t.equal(size, f"{len(cli_binary)} / 4096 bytes", f"the size of a full file ({extra!r})")
        t.equal(len(cli_binary), 4091, "the full file is 4091 bytes")
        t.equal((stated, enabled), (over, not over),
                f"a full file with {extra!r} after it: limit stated, download possible")
        t.check(same_messages(b.page_messages(), console), "the messages of a full file")


def check_folded(t, b, what):
    """The message list folds repeated messages, and still counts every place."""
    shown = b.diagnostics()
    keys = [(d["code"], d["severity"], re.sub(r" \(\d+ times\)$", "", d["text"]).split(": ", 1)[-1])
            for d in shown]
    t.equal(len(keys), len(set(keys)), f"{what}: each message is listed once")
    t.equal(sum(d["count"] for d in shown), len(b.page_messages()),
            f"{what}: the folded counts add up to every message")
    for d in shown:
        if d["count"] > 1:
            t.check(d["text"].endswith(f"({d['count']} times)"), f"{what}: {d['text']!r}")


def check_bad_files(t, b, olvx, work):
    """A file that the loader refuses shows the loader's message and leaves the text alone."""
    b.set_text(b"f1 CursorDown\r\n")
    # name: (bytes, where the loader stops, the records before it)
    cases = {
        "four.mac": (b"\xff\xffTA", 0, []),
        "header.mac": (b"\xff\xffTAK\x13\x00", 5, []),
        "stray.mac": (b"\xff\xffTAK\x12\x00\x01\x00\x3b\x00\x00\x00\x03\x00", 14, [(7, 7)]),
        "cut.mac": (b"\xff\xffTAK\x12\x00\x01\x00\x3b\x00\x00\x00\x03\x09\x00\x3c\x00"
                    b"\x00\x00\x04\x05", 14, [(7, 7)]),
        "large.mac": (b"\xff\xffTAK\x12\x00" + b"\x00" * 5000, 4096, None),
        "empty.mac": (b"", 0, []),
    }
    for name, (data, stop, before) in cases.items():
        path = os.path.join(work, name)
        pathlib.Path(path).write_bytes(data)
        _, console = olvx.text_of(path)
        cli = console_messages(console)
        b.open_mac(path)
        status = b.by_id("load-status").text
        t.check(len(cli) == 1 and cli[0][0] == "error", f"olvx refuses {name}")
        expected = cli[0][3].rstrip(b"\a\r\n").decode("latin-1").replace(
            os.path.join(work, name), name)
        t.check(expected in status, f"the loader's message for {name}: {expected!r} in {status!r}")
        t.equal(b.text(), b"f1 CursorDown\r\n", f"the text stays as it was after {name}")
        shown = b.by_id("records-status").text
        t.check(name in shown and "does not decode" in shown,
                f"the binary file's panel says {name} does not decode: {shown!r}")
        t.equal(len(b.js("return document.querySelectorAll('#hex [data-at]')")),
                min(len(data), 4097), f"and shows its bytes ({name})")
        t.equal(b.by_id("records-status").get_attribute("data-offset"), str(stop),
                f"{name} stops decoding at byte {stop}")
        t.check(f"from byte {stop}:" in shown, f"the panel names the offset: {shown!r}")
        listed = b.js("return [...document.querySelectorAll('#records li')].map("
                      "(li) => [Number(li.dataset.offset), Number(li.dataset.length)])")
        if before is not None:
            t.equal([tuple(x) for x in listed], before, f"{name}: the records before the break")
        bad = b.js("return [...document.querySelectorAll('#hex .bad')].map((s) => Number(s.dataset.at))")
        t.equal(bad[:1], [stop] if stop < len(data) else [], f"{name}: the bytes from the break on are marked")


MODES = [(False, False), (True, False), (False, True), (True, True)]


def mode_options(utf8, lf):
    return (("--utf8",) if utf8 else ()) + (("--eol=lf",) if lf else ())


def check_samples(t, b, olvx, tool, work, count):
    library = Library(tool, work)
    """Files of the round-trip generator: text as olvx /T, download as olvx /B of the text, in
    code page 437 and UTF-8, with CR LF and LF; then each text with words and characters
    added, whose messages and binary file are the program's."""
    folder = os.path.join(work, "samples")
    os.makedirs(folder)
    subprocess.run([tool, folder, str(count)], check=True)
    layout = None
    extras = ['NoSuchCommand', '"caf\u00e9 \u2591\u20ac"', 'Jump nowhere', '#300', '"open',
              "isCurrChar '\u00e9\u00e8'", 'RepeatCmd 99999', '\u00e9t\u00e9']
    for n in range(count):
        name = f"sample-{n:03d}.mac"
        path = os.path.join(folder, name)
        wanted = LAYOUTS[n % len(LAYOUTS)] if n % 5 == 4 else DEFAULT_LAYOUT
        utf8, lf = MODES[n % len(MODES)]
        if wanted is not layout:
            b.set_text(b"")
            b.set_layout(wanted)
            layout = wanted
        b.set_mode(utf8, lf)
        options = mode_options(utf8, lf)
        b.open_mac(path)
        cli_text, _ = olvx.text_of(path, switches_of(layout), options)
        text = b.text()
        what = f"{name} ({' '.join(switches_of(layout) + options)})"
        t.equal(text, with_file_name(cli_text, name), f"{what}: the text is olvx /T's")
        cli_binary, _ = olvx.binary_of(text, options)
        downloaded = b.download("download-mac", name)
        t.equal(downloaded, cli_binary, f"{what}: the download is olvx /B of the text")
        if layout is DEFAULT_LAYOUT:
            t.equal(downloaded, pathlib.Path(path).read_bytes(),
                    f"{what}: the download is the file itself")
        if n % 3 == 0:
            # Words and characters added to some lines: the messages (severity, line, column,
            # words) and the binary file are the program's for the same bytes.
            doc = b.js("return olvxPage.getText()").split("\n" if lf else "\r\n")
            for k in range(3, len(doc), 7):
                if doc[k].startswith(" "):
                    doc[k] += " " + extras[(n + k) % len(extras)]
            b.js("olvxPage.setText(arguments[0])", ("\n" if lf else "\r\n").join(doc))
            edited = b.text()
            cli_binary, console = olvx.binary_of(edited, options)
            t.check(same_messages(b.page_messages(), console, utf8),
                    f"{what}, edited: the messages are olvx /B's: {b.page_messages()[:4]} / "
                    f"{console!r}")
            t.equal(page_codes(b), library.messages(edited, utf8),
                    f"{what}, edited: the codes and places are the library's")
            if cli_binary is not None:
                t.equal(b.by_id("size").text, f"{len(cli_binary)} / 4096 bytes",
                        f"{what}, edited: the size")
    b.set_mode(False, False)
    b.set_layout(DEFAULT_LAYOUT)


def check_corpora(t, b, olvx, library):
    """The fuzzers' inputs: no crash and no hang, and the page does what olvx does."""
    binaries, texts = [], []
    for folder in sorted((ROOT / "fuzz" / "corpus").iterdir()) + sorted(
            p for p in (ROOT / "fuzz" / "regressions").glob("*") if p.is_dir()):
        for path in sorted(folder.iterdir()):
            if path.is_file():
                (texts if folder.name == "compile" else binaries).append(path)
    for path in binaries:
        b.open_mac(path)
        cli_text, console = olvx.text_of(path)
        if cli_text:
            t.equal(b.text(), with_file_name(cli_text, path.name),
                    f"{path.relative_to(ROOT)}: the text is olvx /T's")
        else:
            cli = console_messages(console)
            status = b.by_id("load-status").text
            t.check(bool(cli) and cli[-1][3].rstrip(b"\a\r\n").decode("latin-1").replace(
                str(path), path.name) in status,
                f"{path.relative_to(ROOT)}: the loader's message ({status!r})")
    for path in texts:
        data = path.read_bytes()
        b.set_text(data)
        text = b.text()
        cli_binary, console = olvx.binary_of(text)
        t.check(same_messages(b.page_messages(), console),
                f"{path.relative_to(ROOT)}: the messages are olvx /B's")
        t.equal(page_codes(b), library.messages(text),
                f"{path.relative_to(ROOT)}: the codes and places are the library's")
        if cli_binary is not None:
            t.equal(b.by_id("size").text, f"{len(cli_binary)} / 4096 bytes",
                    f"{path.relative_to(ROOT)}: the size")
    t.equal(b.js("return document.documentElement.dataset.olvxReady"), "true",
            "the page still answers after the corpora")
    print(f"corpora: {len(binaries)} binary files, {len(texts)} texts", flush=True)


def check_file_url(t, b, olvx, page_dir, mac):
    """Opened from the file system the page works the same, and fetches nothing."""
    b.open_page(pathlib.Path(page_dir, "index.html").resolve().as_uri())
    b.open_mac(mac)
    t.equal(b.text(), with_file_name(olvx.text_of(mac)[0], "macros.mac"),
            "from file://: the example's text is olvx /T's")
    t.equal(b.download("download-mac", "macros.mac"), pathlib.Path(mac).read_bytes(),
            "from file://: #download-mac")
    entries = b.js("return performance.getEntries().map((e) => e.name)")
    t.check(all(local_url(u, None) for u in entries if "://" in u),
            f"from file://: every resource is local: {entries}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", default="build-web/page")
    parser.add_argument("--olvx", default="build/olvx")
    parser.add_argument("--samples-tool", default="build/web/olvx_web_samples")
    parser.add_argument("--samples", type=int, default=200)
    parser.add_argument("--chromium", default="/usr/lib/chromium/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--axe", default=None, help="axe-core's axe.min.js")
    parser.add_argument("--only", default="", help="comma-separated check names to run alone")
    args = parser.parse_args()
    only = set(filter(None, args.only.split(",")))
    run = lambda name: not only or name in only
    page_dir = str(pathlib.Path(args.page).resolve())
    for needed in ("index.html", "page.js", "style.css", "olvx-web.js", "olvx-wasm.js"):
        if not os.path.exists(os.path.join(page_dir, needed)):
            sys.exit(f"{page_dir}/{needed} is missing: run make web first")

    started = time.monotonic()
    t = Checks()
    work = tempfile.mkdtemp(prefix="olvx-web-test-")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    olvx = Olvx(args.olvx, work)

    handler = functools.partial(QuietHandler, directory=page_dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()

    browser = Browser(args.chromium, args.chromedriver, downloads,
                      tempfile.mkdtemp(prefix="olvx-web-profile-"))
    # The screenshots go beside the page's folder, which holds the page's files alone.
    shots = str(pathlib.Path(page_dir).parent)
    page_url = f"http://127.0.0.1:{port}/index.html"
    try:
        browser.open_page(page_url)
        shot = os.path.join(shots, "web-test-screenshot.png")
        mac = check_example(t, browser, olvx, work, shot)
        if run("editor"):
            check_editor(t, browser)
        if run("records"):
            check_records(t, browser, olvx, mac)
        if run("codepage"):
            check_code_page(t, browser, olvx, work)
        if run("textfiles"):
            check_text_files(t, browser, olvx, work)
        if run("limits"):
            check_limits(t, browser, olvx)
        if run("bad"):
            check_bad_files(t, browser, olvx, work)
        if run("share"):
            check_share(t, browser, page_url)
        if run("layout"):
            check_layout(t, browser, args.axe, shots)
        if run("corpora"):
            check_corpora(t, browser, olvx, Library(args.samples_tool, work))
        if run("samples"):
            check_samples(t, browser, olvx, args.samples_tool, work, args.samples)
        if run("measure"):
            full = [p for p in sorted(pathlib.Path(work, "samples").glob("*.mac"))
                    if p.stat().st_size == 4096] if run("samples") else []
            if full:
                measure(browser, page_dir, full[0])
        entries = browser.js("return performance.getEntries().map((e) => e.name)")
        t.check(all(local_url(u, port) for u in entries if "://" in u),
                f"from the server: every resource is local: {entries}")
        browser.collect_logs()
        check_file_url(t, browser, olvx, page_dir, mac)
        browser.collect_logs()
    except AssertionError as error:
        t.check(False, str(error))
    finally:
        try:
            browser.collect_logs()
        except Exception:  # the browser may be gone after a failure
            pass
        browser.quit()
        server.shutdown()

    remote = [u for u in browser.requests if not local_url(u, port)]
    t.check(browser.requests != [], "the browser's requests were seen")
    t.equal(remote, [], "no request leaves the machine")
    errors = [e for e in browser.console if e.get("level") == "SEVERE"]
    t.equal(errors, [], "the page logs no errors")

    shutil.rmtree(work, ignore_errors=True)
    print(f"{t.count - len(t.failures)} of {t.count} checks passed in "
          f"{time.monotonic() - started:.0f} s; {len(browser.requests)} requests, all local"
          if not remote else "", flush=True)
    if t.failures:
        print(f"{len(t.failures)} failed", flush=True)
        return 1
    return 0


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, format, *args):
        pass


if __name__ == "__main__":
    sys.exit(main())
