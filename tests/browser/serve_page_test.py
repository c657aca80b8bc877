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
import shutil
import signal
import sys
import tempfile
import time

from devtools import CHROMIUM, DEADLINE_SECONDS, check, end_processes, start_browser, start_server, wait_for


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
        end_processes((browser, server))
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
