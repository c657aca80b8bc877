#!/usr/bin/env python3
"""The page of scrkit serve in a real browser: headless Chromium, driven over its DevTools
protocol (Debian chromium, python3-websocket), opens the page, types into fields, submits
with the button and with Enter, and each record is in the file; a record the browser's own
checks would stop, sent past them, comes back refused beside its field with the typed values
kept. Only 127.0.0.1 is served and browsed; everything ends by itself within its deadlines.
Exit status 0 passed, 1 failed, 77 skipped.

Usage: serve_page_test.py SCRKIT EXAMPLE_FORM_DIR
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

try:
    import websocket
except ImportError:
    print("python3-websocket is not installed", file=sys.stderr)
    sys.exit(77)

CHROMIUM = next((p for p in ("/usr/bin/chromium", "/usr/bin/chromium-browser") if os.access(p, os.X_OK)), None)
DEADLINE_SECONDS = 30


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def wait_for(what, probe, seconds=DEADLINE_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what)


class DevTools:
    """One page of the browser, over the page's DevTools websocket."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=DEADLINE_SECONDS)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    fail(method + ": " + json.dumps(message["error"]))
                return message.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            fail("page script failed: " + expression)
        return result["result"].get("value")

    def loaded(self, href_part):
        return self.evaluate(
            "location.href.includes(%s) && document.readyState === 'complete'" % json.dumps(href_part))

    def type_into(self, name, text):
        """Clicks into the input, selects its text and types over it, key by key."""
        selector = "input[name=%s]" % json.dumps(name)
        self.click(selector)
        self.evaluate("document.querySelector(%s).select()" % json.dumps(selector))
        for character in text:
            self.call("Input.dispatchKeyEvent", type="keyDown", text=character, key=character,
                      unmodifiedText=character)
            self.call("Input.dispatchKeyEvent", type="keyUp", key=character)

    def press_enter(self):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                      windowsVirtualKeyCode=13, nativeVirtualKeyCode=13,
                      **({"text": "\r"} if kind == "keyDown" else {}))

    def click(self, selector):
        box = self.evaluate(
            "(() => { const r = document.querySelector(%s).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def value_of(self, name):
        return self.evaluate("document.querySelector('input[name=%s]').value" % json.dumps(name))


def start_server(scrkit, directory):
    server = subprocess.Popen([scrkit, "serve", "--listen", "127.0.0.1:0", "-o", "out.jsonl", "FORM"],
                              cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    line = server.stderr.readline()
    found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    check(found is not None, "the server did not say where it serves: " + line)
    return server, int(found.group(1))


def start_browser(profile):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
             "--window-size=900,700"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to start for the superuser
    browser = subprocess.Popen([CHROMIUM] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    wait_for("the browser's DevTools port",
             lambda: os.path.exists(port_file) and len(open(port_file).read().split()) >= 2)
    port = int(open(port_file).read().split()[0])

    def page_socket():
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as answer:
            pages = [t for t in json.load(answer) if t.get("type") == "page"]
        return pages[0]["webSocketDebuggerUrl"] if pages else None

    return browser, DevTools(wait_for("the browser's page", page_socket))


def main():
    if CHROMIUM is None:
        print("chromium is not installed", file=sys.stderr)
        return 77
    scrkit, example = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="serve-browser-")
    server = browser = None
    try:
        for name in ("FORM.SCR", "FORM.DEF"):
            shutil.copy(os.path.join(example, name), work)
        server, port = start_server(scrkit, work)
        browser, page = start_browser(os.path.join(work, "profile"))
        url = "http://127.0.0.1:%d/" % port
        page.call("Page.navigate", url=url)
        wait_for("the page", lambda: page.loaded(url))
        check(page.evaluate("document.title") == "FORM", "the page is not the form's")

        # A record typed in and saved with the button.
        page.type_into("Name", "Ann Lee")
        page.type_into("Limit", "250")
        page.click("button[type=submit]")
        wait_for("the first record saved", lambda: page.loaded("/?saved=1"))
        check("Record 1 saved" in page.evaluate("document.querySelector('.messages').textContent"),
              "the page does not say the record was saved")
        check(page.value_of("Name") == "", "the form did not come back fresh")

        # A record saved with Enter in a field.
        page.type_into("Name", "Bob M\u00fcller")
        page.press_enter()
        wait_for("the second record saved", lambda: page.loaded("/?saved=2"))

        # The browser's own checks keep a letter out of a numeric field ...
        page.type_into("Name", "Eve")
        page.type_into("Limit", "12x")
        page.click("button[type=submit]")
        time.sleep(1)
        check(page.loaded("/?saved=2"), "the browser sent a record its pattern refuses")
        # ... and past them, the server refuses it beside its field, the typed values kept.
        page.evaluate("document.querySelector('form').noValidate = true")
        page.click("button[type=submit]")
        wait_for("the refusal", lambda: page.evaluate(
            "document.getElementById('problem-13') !== null && document.readyState === 'complete'"))
        check(page.evaluate("document.getElementById('problem-13').textContent") == "Limit must be a number.",
              "the refusal does not name the field's problem")
        limit = "document.querySelector('input[name=Limit]')"
        check(page.evaluate(limit + ".getAttribute('aria-invalid')") == "true", "Limit is not marked refused")
        check(page.evaluate(limit + ".getAttribute('aria-describedby')") == "problem-13",
              "Limit is not described by its problem")
        check(page.value_of("Limit") == "12x" and page.value_of("Name") == "Eve",
              "the typed values were not kept: %r %r" % (page.value_of("Limit"), page.value_of("Name")))
        check(page.evaluate("document.querySelectorAll('[aria-invalid]').length") == 1,
              "another field was marked refused")

        server.send_signal(signal.SIGTERM)
        _, err = server.communicate(timeout=DEADLINE_SECONDS)
        check(server.returncode == 0, "the server ended with %d" % server.returncode)
        check(err.endswith("2 records written to out.jsonl\n"), "the server's last words: " + err)
        records = [json.loads(line) for line in open(os.path.join(work, "out.jsonl"), encoding="utf-8")]
        check([r["Name"] for r in records] == ["Ann Lee", "Bob M\u00fcller"], "records: %r" % records)
        check(records[0]["Limit"] == "250" and records[0]["Customer number"] == "12345",
              "the first record: %r" % records[0])
        print("passed")
        return 0
    finally:
        for process in (browser, server):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
