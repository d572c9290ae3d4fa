#!/usr/bin/python3
"""The page in a real browser, checked against the native olvx.

Headless Chromium, driven through Selenium, loads the built page from a static server on
127.0.0.1 and from the file system, opens binary macro files in it, types, clicks the
downloads, and compares every text and every downloaded file with what the native olvx
writes for the same input:

  browser_test.py --page build-web --olvx build/olvx --samples-tool build/web/olvx_web_samples

The screenshot is kept as build-web/web-test-screenshot.png. Exits 1 when a check fails.
"""

import argparse
import base64
import functools
import http.server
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

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
HEADER_PREFIX = b"* Converted by OLVX from: "
LIMIT_TEXT = "4096 bytes"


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

    def text_of(self, mac_path, switches=()):
        """What `olvx MAC x.txt /T /A-` writes: (text or None, console output)."""
        out = os.path.join(self.work, "cli-out.txt")
        if os.path.exists(out):
            os.remove(out)
        _, console = self.run(str(mac_path), out, "/T", "/A-", *switches)
        text = pathlib.Path(out).read_bytes() if os.path.exists(out) else None
        return text, console

    def binary_of(self, text):
        """What `olvx x.mac TEXT /B /A-` writes for these bytes: (binary or None, console)."""
        src = os.path.join(self.work, "cli-in.txt")
        out = os.path.join(self.work, "cli-out.mac")
        pathlib.Path(src).write_bytes(text)
        if os.path.exists(out):
            os.remove(out)
        _, console = self.run(out, src, "/B", "/A-")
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


def same_messages(page, console):
    """True when the page's messages are the console's, in order: a console message is the
    page's text followed only by progress dots, BEL and line ends."""
    cli = console_messages(console)
    if len(page) != len(cli):
        return False
    for p, c in zip(page, cli):
        text = p["message"].encode("latin-1")
        if (p["severity"], p["line"], p["column"]) != c[:3] or not c[3].startswith(text):
            return False
        if c[3][len(text):].strip(b".\a\r\n") != b"":
            return False
    return True


def with_file_name(cli_text, name):
    """olvx names the file in the header comment by its full path; a page knows its name only."""
    if cli_text is None:
        return None
    lines = cli_text.split(b"\r\n", 2)
    if len(lines) == 3 and lines[1].startswith(HEADER_PREFIX):
        path = lines[1][len(HEADER_PREFIX):]
        lines[1] = HEADER_PREFIX + path.rsplit(b"/", 1)[-1]
        assert path.rsplit(b"/", 1)[-1] == name.encode("latin-1"), (path, name)
    return b"\r\n".join(lines)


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
        import json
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

    def text(self):
        return self.js("return olvxPage.getText()").encode("latin-1")

    def set_text(self, data):
        self.js("olvxPage.setText(arguments[0])", data.decode("latin-1"))

    def diagnostics(self):
        return self.js("""
            return [...document.querySelectorAll('#diagnostics li')].map((li) => ({
              severity: li.dataset.severity, line: Number(li.dataset.line),
              column: Number(li.dataset.column), text: li.textContent}));""")

    def page_messages(self):
        """The messages as the console would word them, from the list items."""
        found = []
        for d in self.diagnostics():
            text = re.sub(r"^(Warning|Error)( \(\d+,\d+\))?: ", "", d["text"])
            found.append({"severity": d["severity"], "line": d["line"], "column": d["column"],
                          "message": text})
        return found

    def by_id(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def set_layout(self, layout):
        """Sets the layout controls as a user does, each change laying the text out again."""
        self.js("""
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

    # A command that does not exist, typed at the end: its warning, where the console puts it.
    area = b.by_id("text")
    area.click()
    area.send_keys(Keys.CONTROL, Keys.END)
    typed = "f8   CursorUp NoSuchCommand EndLine"
    area.send_keys(typed + "\n")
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
    t.equal(b.download("download-mac", "macros.mac"), cli_binary,
            "#download-mac saves olvx /B of the typed text")
    t.equal(b.by_id("size").text, f"{len(cli_binary)} / 4096 bytes", "the size follows the text")

    # The message is a link to its place in the text.
    b.driver.find_element(By.CSS_SELECTOR, "#diagnostics li[data-severity=warning] a").click()
    value = b.js("return document.getElementById('text').value")
    offset = sum(len(l) + 1 for l in value.split("\n")[:typed_line - 1]) + typed_column - 1
    t.equal(b.js("const a = document.getElementById('text');"
                 "return [a.selectionStart, a.selectionEnd, document.activeElement === a];"),
            [offset, offset, True], "the message's link puts the cursor on its line and column")

    b.js("window.scrollTo(0, 0)")
    b.driver.save_screenshot(shot)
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

    # A character that no byte holds is saved as '?', and the page says so.
    b.js("olvxPage.setText('f1 \"\\u20ac\"\\r\\n')")
    t.equal(b.js("return olvxPage.getText()"), 'f1 "\u20ac"\r\n', "the editor holds the character")
    t.equal(b.download("download-text", "macros.txt"), b'f1 "?"\r\n', "the saved text holds '?'")
    t.check('"?"' in b.by_id("text-status").text, "the page says that '?' is saved")
    t.equal(b.download("download-mac", "macros.mac"), olvx.binary_of(b'f1 "?"\r\n')[0],
            "the binary file holds '?'")

    # The drop zone takes a file dragged onto it.
    b.set_text(b"")
    b.drop_mac("dropped.mac", example)
    t.equal(b.text(), with_file_name(olvx.text_of(mac)[0], "macros.mac").replace(
        b"from: macros.mac", b"from: dropped.mac"), "a file dropped on the drop zone")
    t.equal(b.download("download-mac", "dropped.mac"), example,
            "the download takes the dropped file's name")
    return mac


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


def check_bad_files(t, b, olvx, work):
    """A file that the loader refuses shows the loader's message and leaves the text alone."""
    b.set_text(b"f1 CursorDown\r\n")
    cases = {
        "four.mac": b"\xff\xffTA",
        "header.mac": b"\xff\xffTAK\x13\x00",
        "stray.mac": b"\xff\xffTAK\x12\x00\x01\x00\x3b\x00\x00\x00\x03\x00",
        "large.mac": b"\xff\xffTAK\x12\x00" + b"\x00" * 5000,
        "empty.mac": b"",
    }
    for name, data in cases.items():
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


def check_samples(t, b, olvx, tool, work, count):
    """Files of the round-trip generator: text as olvx /T, download as olvx /B of the text."""
    folder = os.path.join(work, "samples")
    os.makedirs(folder)
    subprocess.run([tool, folder, str(count)], check=True)
    layout = None
    for n in range(count):
        name = f"sample-{n:03d}.mac"
        path = os.path.join(folder, name)
        wanted = LAYOUTS[n % len(LAYOUTS)] if n % 5 == 4 else DEFAULT_LAYOUT
        if wanted is not layout:
            b.set_text(b"")
            b.set_layout(wanted)
            layout = wanted
        b.open_mac(path)
        cli_text, _ = olvx.text_of(path, switches_of(layout))
        text = b.text()
        t.equal(text, with_file_name(cli_text, name),
                f"{name} ({' '.join(switches_of(layout))}): the text is olvx /T's")
        cli_binary, _ = olvx.binary_of(text)
        downloaded = b.download("download-mac", name)
        t.equal(downloaded, cli_binary, f"{name}: the download is olvx /B of the text")
        if layout is DEFAULT_LAYOUT:
            t.equal(downloaded, pathlib.Path(path).read_bytes(),
                    f"{name}: the download is the file itself")
    b.set_layout(DEFAULT_LAYOUT)


def check_corpora(t, b, olvx):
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
    parser.add_argument("--page", default="build-web")
    parser.add_argument("--olvx", default="build/olvx")
    parser.add_argument("--samples-tool", default="build/web/olvx_web_samples")
    parser.add_argument("--samples", type=int, default=200)
    parser.add_argument("--chromium", default="/usr/lib/chromium/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    args = parser.parse_args()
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
    try:
        browser.open_page(f"http://127.0.0.1:{port}/index.html")
        shot = os.path.join(page_dir, "web-test-screenshot.png")
        mac = check_example(t, browser, olvx, work, shot)
        check_limits(t, browser, olvx)
        check_bad_files(t, browser, olvx, work)
        check_corpora(t, browser, olvx)
        check_samples(t, browser, olvx, args.samples_tool, work, args.samples)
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
