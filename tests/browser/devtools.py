"""What the browser tests of scrkit serve share: headless Chromium started on a fresh profile
and driven over its DevTools protocol (Debian chromium, python3-websocket), and the server
started on a free port of 127.0.0.1. A module that cannot run exits 77 (skipped).
"""
import json
import os
import re
import subprocess
import sys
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
        self.type_keys(text)

    def type_keys(self, text):
        """Types the text key by key where the focus is."""
        for character in text:
            self.call("Input.dispatchKeyEvent", type="keyDown", text=character, key=character,
                      unmodifiedText=character)
            self.call("Input.dispatchKeyEvent", type="keyUp", key=character)

    def press_enter(self):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                      windowsVirtualKeyCode=13, nativeVirtualKeyCode=13,
                      **({"text": "\r"} if kind == "keyDown" else {}))

    def centre_of(self, selector):
        """The centre of the element's first box (a link may wrap) in the viewport, scrolled
        into it first."""
        return self.evaluate(
            "(() => { const e = document.querySelector(%s); e.scrollIntoView({block: 'center'});"
            " const r = e.getClientRects()[0];"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))

    def click(self, selector):
        box = self.centre_of(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def tap(self, selector):
        """A finger's touch on the element, as a phone's screen sends it."""
        box = self.centre_of(selector)
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": box[0], "y": box[1]}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def value_of(self, name):
        return self.evaluate("document.querySelector('input[name=%s]').value" % json.dumps(name))


def start_server(scrkit, directory, output="out.jsonl", form="FORM"):
    server = subprocess.Popen([scrkit, "serve", "--listen", "127.0.0.1:0", "-o", output, form],
                              cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    line = server.stderr.readline()
    found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    check(found is not None, "the server did not say where it serves: " + line)
    return server, int(found.group(1))


def start_browser(profile, window_size="900,700"):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
             "--window-size=" + window_size]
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




def evaluate_promise(page, expression):
    """The value of a script expression that gives a promise, once it has settled."""
    result = page.call("Runtime.evaluate", expression=expression, returnByValue=True,
                       awaitPromise=True)
    if "exceptionDetails" in result:
        fail("page script failed: " + json.dumps(result["exceptionDetails"])[:500])
    return result["result"].get("value")


def end_processes(processes):
    """Kills each of the processes this test started that is still running."""
    for process in processes:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
