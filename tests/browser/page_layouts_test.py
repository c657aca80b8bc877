#!/usr/bin/env python3
"""The page of scrkit serve on a phone (390 x 844, touch) and on a desktop (1280 x 800), in
headless Chromium over its DevTools protocol, for the example form and for a form of blue
text on brown inputs: axe-core finds no serious or critical violation, nothing scrolls
sideways, the phone's text is at least 16 px and its inputs and button at least 44 x 44 px,
the wide layout's inputs are readable and their focus rings show, typing into a defaulted
field replaces the default, the browser says the server's own words, a refused record
focuses the summary whose links focus their fields, a saved one focuses "Enter another",
and the page without its script still saves. Screenshots of both layouts, fresh and
refused, go to OUTPUT_DIR. axe-core is injected with Runtime.evaluate (the page's CSP
rightly refuses other scripts); without tests/browser/node_modules/axe-core (`npm ci` in
tests/browser) the test is skipped. Only 127.0.0.1 is served and browsed.
Exit status 0 passed, 1 failed, 77 skipped.

Usage: page_layouts_test.py SCRKIT EXAMPLE_FORM_DIR OUTPUT_DIR
"""
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from devtools import (CHROMIUM, DEADLINE_SECONDS, check, end_processes, evaluate_promise, start_browser,
                      start_server, wait_for)

AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules", "axe-core", "axe.min.js")

PHONE = {"name": "phone", "width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True}
DESKTOP = {"name": "desktop", "width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}

# A membership form drawn in light grey on blue, so that its fields are blue on brown.
CLUB_ROWS = ["", "  HARBOUR ROWING CLUB  -  MEMBERSHIP", "",
             "  Member number : ______",
             "  Name          : ______________________________",
             "  Email         : ______________________________",
             "  Phone         : _______________",
             "  Joined        : __/__/____",
             "  Boat class    : _   (A, B or C)"]


def make_club_form(scrkit, work):
    """CLUB: member number numeric and necessary, name necessary, boat class defaulting to A."""
    drawing = "".join("\x1b[37;44m" + row.ljust(80) + "\x1b[0m\n"
                      for row in CLUB_ROWS + [""] * (24 - len(CLUB_ROWS)))
    with open(os.path.join(work, "club.txt"), "w", encoding="utf-8") as file:
        file.write(drawing)
    subprocess.run([scrkit, "make", "--fields", "club.txt", "CLUB"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    fields = json.loads(subprocess.run([scrkit, "fields", "--json", "CLUB"], cwd=work, check=True,
                                       stdout=subprocess.PIPE, text=True).stdout)
    for field in fields:
        label = field["label"]
        field["numeric"] = label == "Member number" or label.startswith("Joined")
        field["necessary"] = label in ("Member number", "Name")
        field["default"] = "A" if label == "Boat class" else ""
    with open(os.path.join(work, "CLUB.json"), "w", encoding="utf-8") as file:
        json.dump(fields, file)
    subprocess.run([scrkit, "define", "CLUB", "CLUB.json"], cwd=work, check=True)


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def make_member_form(scrkit, work):
    """MEMBER: the README's typed club form, examples/club.txt with its club_fields.json."""
    for name in ("club.txt", "club_fields.json"):
        shutil.copy(os.path.join(EXAMPLES, name), os.path.join(work, "member_" + name))
    subprocess.run([scrkit, "make", "--fields", "member_club.txt", "MEMBER"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([scrkit, "define", "MEMBER", "member_club_fields.json"], cwd=work, check=True)


# Each form: its name, a defaulted field and a key that replaces its default (none where no
# field has one), and values the server refuses: input name -> value.
FORMS = [
    {"form": "FORM", "defaulted": "Customer number", "key": "9",
     "refused": {"Customer number": "12x", "Name": "", "Limit": "1.2.3"}},
    # make --fields names each field after its label, and the inputs take those names.
    {"form": "CLUB", "defaulted": "boat_class", "key": "B",
     "refused": {"member_number": "x7", "name": ""}},
    # Typed inputs: a date before the earliest it takes, a choice not made.
    {"form": "MEMBER", "defaulted": None, "key": None,
     "refused": {"name": "", "born": "1850-01-01", "membership": ""}},
]

LUMINANCE = """
const channel = c => { c /= 255; return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); };
const rgb = text => (text.match(/[0-9.]+/g) || []).slice(0, 3).map(Number);
const luminance = text => { const [r, g, b] = rgb(text);
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b); };
const contrast = (a, b) => { const x = luminance(a), y = luminance(b);
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); };
const opaqueBackground = element => {
  for (let e = element; e; e = e.parentElement) {
    const colour = getComputedStyle(e).backgroundColor;
    if (!/rgba\\(.*, 0\\)$/.test(colour) && colour !== 'transparent') return colour;
  }
  return 'rgb(255, 255, 255)';
};
"""


def input_selector(name):
    return "input[name=%s]" % json.dumps(name)


def run_axe(page):
    """axe-core's violations on the page as it is: [(rule, impact, nodes)]."""
    with open(AXE, encoding="utf-8") as file:
        page.call("Runtime.evaluate", expression=file.read())
    return [tuple(v) for v in evaluate_promise(page, """
        axe.run(document, {resultTypes: ['violations']}).then(result =>
            result.violations.map(v => [v.id, v.impact, v.nodes.length]))""")]


def check_axe(page, where, counts):
    violations = run_axe(page)
    counts[where] = violations
    grave = [v for v in violations if v[1] in ("serious", "critical")]
    check(not grave, "%s: axe-core finds %r" % (where, grave))


def set_viewport(page, viewport):
    page.call("Emulation.setDeviceMetricsOverride", width=viewport["width"], height=viewport["height"],
              deviceScaleFactor=viewport["deviceScaleFactor"], mobile=viewport["mobile"])
    page.call("Emulation.setTouchEmulationEnabled", enabled=viewport["mobile"], maxTouchPoints=5)


def screenshot(page, path):
    page.evaluate("window.scrollTo(0, 0)")
    picture = page.call("Page.captureScreenshot", format="png")["data"]
    with open(path, "wb") as file:
        file.write(base64.b64decode(picture))


def load(page, url, what):
    page.call("Page.navigate", url=url)
    wait_for(what, lambda: page.loaded(url))


def check_fits(page, where):
    widths = page.evaluate("[document.documentElement.scrollWidth, window.innerWidth]")
    check(widths[0] <= widths[1], "%s scrolls sideways: %r" % (where, widths))


def check_phone_sizes(page, where):
    # A hidden input (the submission token) is no target.
    small = page.evaluate("""[...document.querySelectorAll('input:not([type=hidden]), select, button')]
        .map(e => [e.name || e.textContent, e.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44)
        .map(([n, r]) => n + ' ' + r.width + 'x' + r.height)""")
    check(not small, "%s: targets under 44 x 44 px: %r" % (where, small))
    tiny = page.evaluate("""[...document.querySelectorAll('h1, h2, label, input, button, p, a, li')]
        .filter(e => e.getClientRects().length > 0 && parseFloat(getComputedStyle(e).fontSize) < 16)
        .map(e => e.tagName + ' ' + getComputedStyle(e).fontSize)""")
    check(not tiny, "%s: text under 16 px: %r" % (where, tiny))


def check_wide_colours(page, where):
    """Every input's text reaches 4.5:1; its focus ring 3:1 against the input and against the
    screen around the field, or, as two bands at least 9:1 apart, one of them does."""
    problems = page.evaluate("(() => {" + LUMINANCE + """
        const found = [];
        for (const input of document.querySelectorAll('.field input')) {
          input.focus();
          const style = getComputedStyle(input);
          const back = style.backgroundColor, inner = style.outlineColor;
          const outer = (style.boxShadow.match(/rgba?\\([^)]*\\)/) || ['none'])[0];
          if (contrast(style.color, back) < 4.5) found.push(input.name + ': text ' + style.color + ' on ' + back);
          if (contrast(inner, back) < 3) found.push(input.name + ': inner ring ' + inner + ' on ' + back);
          const bands = contrast(inner, outer) >= 9;
          if (!bands && contrast(inner, outer) > 1) found.push(input.name + ': rings ' + inner + ' and ' + outer);
          const r = input.getBoundingClientRect();
          for (const [x, y] of [[r.left - 8, r.top + r.height / 2], [r.right + 8, r.top + r.height / 2],
                                [r.left + r.width / 2, r.top - 8], [r.left + r.width / 2, r.bottom + 8]]) {
            const around = document.elementFromPoint(x, y);
            if (!around || around === input) continue;
            const colour = opaqueBackground(around);
            const shows = Math.max(contrast(outer, colour), bands ? contrast(inner, colour) : 0);
            if (shows < 3) found.push(input.name + ': ring ' + outer + ' on ' + colour);
          }
          input.blur();
        }
        return found;
    })()""")
    check(not problems, "%s: %r" % (where, problems))


def check_default_replaced(page, viewport, form):
    if form["defaulted"] is None:
        return
    selector = input_selector(form["defaulted"])
    before = page.evaluate("document.querySelector(%s).value" % json.dumps(selector))
    check(before != "", "%s has no default" % form["defaulted"])
    (page.tap if viewport["mobile"] else page.click)(selector)
    # A tap becomes a click once the browser has told it from a swipe: the keys wait for it.
    wait_for("the default of %s selected on the %s" % (form["defaulted"], viewport["name"]),
             lambda: page.evaluate("(() => { const e = document.querySelector(%s);"
                                   " return document.activeElement === e && e.selectionStart === 0"
                                   " && e.selectionEnd === e.value.length; })()" % json.dumps(selector)),
             seconds=5)
    page.type_keys(form["key"])
    after = page.evaluate("document.querySelector(%s).value" % json.dumps(selector))
    check(after == form["key"], "%s on the %s: typing %r into %r gave %r"
          % (form["defaulted"], viewport["name"], form["key"], before, after))


def browser_words(page, values):
    """What the browser says of each value, field by field, with the page's script."""
    return page.evaluate("(() => { const values = %s; const words = {};"
                         " for (const [name, value] of Object.entries(values)) {"
                         "   const input = document.querySelector('.field [name=\"' + name + '\"]');"
                         "   input.value = value; input.checkValidity();"
                         "   words[name] = input.validationMessage; }"
                         " return words; })()" % json.dumps(values))


def refuse(page, form, viewport, outputs, counts):
    """Sends values the server refuses past the browser's checks; checks the refused page."""
    where = "%s, %s, refused" % (form["form"], viewport["name"])
    words = browser_words(page, form["refused"])
    page.evaluate("document.querySelector('form').noValidate = true")
    page.click("button[type=submit]")
    wait_for("the refusal", lambda: page.evaluate(
        "document.querySelector('.problems') !== null && document.readyState === 'complete'"))
    # The browser moves to an autofocus element when it first draws the page.
    wait_for(where + ": the summary focused",
             lambda: page.evaluate("document.activeElement.classList.contains('problems')"), seconds=5)
    check(page.evaluate("document.title").startswith("Error: "), where + ": the title does not say so")
    problems = page.evaluate("""Object.fromEntries([...document.querySelectorAll('.field [aria-invalid=true]')]
        .map(i => [i.name, document.getElementById(i.getAttribute('aria-describedby').split(' ')
                                                    .find(id => id.startsWith('problem-'))).textContent]))""")
    check(sorted(problems) == sorted(form["refused"]), where + ": refused fields %r" % problems)
    for name, said in problems.items():
        check(words[name] == said, "%s: for %r the browser says %r, the server %r"
              % (where, name, words[name], said))
    check_axe(page, where, counts)
    check_fits(page, where)
    if viewport["mobile"]:
        check_phone_sizes(page, where)
    screenshot(page, os.path.join(outputs, "%s-%s-refused.png" % (form["form"], viewport["name"])))
    links = page.evaluate("[...document.querySelectorAll('.problems a')].map(a => a.getAttribute('href'))")
    check(len(links) == len(form["refused"]), where + ": summary links %r" % links)
    for index, href in enumerate(links):
        page.click(".problems li:nth-child(%d) a" % (index + 1))
        wait_for("%s: the link to %s focusing its field" % (where, href),
                 lambda: page.evaluate("'#' + document.activeElement.id") == href, seconds=5)


def check_form(page, port, form, viewport, outputs, counts):
    url = "http://127.0.0.1:%d/" % port
    where = "%s, %s" % (form["form"], viewport["name"])
    set_viewport(page, viewport)
    load(page, url, "the page of " + where)
    check_axe(page, where, counts)
    check_fits(page, where)
    if viewport["mobile"]:
        check_phone_sizes(page, where)
    else:
        check_wide_colours(page, where)
    screenshot(page, os.path.join(outputs, "%s-%s-empty.png" % (form["form"], viewport["name"])))
    check_default_replaced(page, viewport, form)
    refuse(page, form, viewport, outputs, counts)


def check_saved_without_script(page, port):
    """With scripts off the page still saves; the saved page focuses "Enter another"."""
    url = "http://127.0.0.1:%d/" % port
    page.call("Emulation.setScriptExecutionDisabled", value=True)
    load(page, url, "the page without its script")
    page.type_into("Name", "Ann Lee")
    page.click("button[type=submit]")
    wait_for("the record saved", lambda: page.loaded("/?saved=1"))
    wait_for("Enter another focused on the saved page",
             lambda: page.evaluate("document.activeElement.textContent") == "Enter another", seconds=5)
    page.call("Emulation.setScriptExecutionDisabled", value=False)


def main():
    if CHROMIUM is None:
        print("chromium is not installed", file=sys.stderr)
        return 77
    if not os.path.exists(AXE):
        print("axe-core is not installed (npm ci in tests/browser): the page's accessibility "
              "is not checked", file=sys.stderr)
        return 77
    scrkit, example, outputs = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(outputs, exist_ok=True)
    work = tempfile.mkdtemp(prefix="serve-layouts-")
    browser = None
    servers = []
    try:
        for name in ("FORM.SCR", "FORM.DEF"):
            shutil.copy(os.path.join(example, name), work)
        make_club_form(scrkit, work)
        make_member_form(scrkit, work)
        browser, page = start_browser(os.path.join(work, "profile"))
        counts = {}
        for form in FORMS:
            server, port = start_server(scrkit, work, output=form["form"] + ".jsonl", form=form["form"])
            servers.append(server)
            for viewport in (PHONE, DESKTOP):
                check_form(page, port, form, viewport, outputs, counts)
            if form["form"] == "FORM":
                check_saved_without_script(page, port)
            server.send_signal(signal.SIGTERM)
            server.communicate(timeout=DEADLINE_SECONDS)
            check(server.returncode == 0, "the server ended with %d" % server.returncode)
        for where, violations in counts.items():
            print("axe-core on %s: %d violations %s" % (where, len(violations), violations))
        print("passed")
        return 0
    finally:
        end_processes([browser] + servers)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
