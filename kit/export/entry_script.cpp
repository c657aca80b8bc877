// The served page's script (entry_page.h): small, and the page works without it.
#include "kit/export/entry_page.h"

namespace kit {

namespace {

// On a mouse press the browser fires pointerdown, then focus, then click. focusingPress carries
// from the first to the last whether this press brought the focus, so a click in a field that
// already has it leaves the caret alone. A custom message makes a field invalid by itself, so
// formWords must return an empty string for a good value; for a refused value without words, the
// empty string leaves the browser's own message. Splitting and joining on {value} inserts the
// value literally, where replace would treat a $ in it specially. With the format DD/MM/YYYY,
// 2024-03-05 is shown as 05/03/2024.
constexpr std::string_view SCRIPT = R"js("use strict";
// The served form's helpers: typing replaces a default, the browser says the form's own
// words for what it refuses, and the summary's links move to their fields.
(function () {
  // A field holding its default has it selected on focus, so that typing replaces it. The
  // pointer press that focused the field puts the caret where it pressed, after the focus,
  // so the default is selected again once that press is done.
  function holdsDefault(input) {
    return input.dataset.default !== undefined && input.value === input.dataset.default;
  }
  function selectDefault(input) {
    // A date input or a list has no text to select.
    if (holdsDefault(input) && input.selectionStart !== null) {
      input.setSelectionRange(0, input.value.length);
    }
  }

  // The browser's check decides; the words are the ones the server gives for the same value,
  // written into the page by the server with {value} where the value stands. A date input's
  // ISO 8601 value is shown in the field's own format.
  function shownValue(input) {
    const format = input.dataset.format;
    const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(input.value);
    if (!format || !iso) return input.value;
    return format.replace("YYYY", iso[1]).replace("MM", iso[2]).replace("DD", iso[3]);
  }
  function said(input, words) {
    return words ? words.split("{value}").join(shownValue(input)) : "";
  }
  function formWords(input) {
    input.setCustomValidity("");
    const validity = input.validity;
    const data = input.dataset;
    if (validity.valueMissing) return said(input, data.missing);
    if (validity.rangeUnderflow) return said(input, data.under);
    if (validity.rangeOverflow) return said(input, data.over);
    if (validity.typeMismatch) return said(input, data.mismatch);
    if (validity.patternMismatch) return said(input, data.mismatch || data.notNumber);
    return "";
  }
  function sayFormWords(input) {
    input.setCustomValidity(formWords(input));
  }

  function setUp() {
    for (const input of document.querySelectorAll(".field input, .field select")) {
      let focusingPress = false;
      input.addEventListener("pointerdown", function () {
        focusingPress = document.activeElement !== input;
      });
      input.addEventListener("focus", function () {
        selectDefault(input);
        setTimeout(function () { selectDefault(input); }, 0);
      });
      input.addEventListener("click", function () {
        if (focusingPress) selectDefault(input);
        focusingPress = false;
      });
      input.addEventListener("input", function () { sayFormWords(input); });
      input.addEventListener("invalid", function () { sayFormWords(input); });
      sayFormWords(input);
    }
    for (const link of document.querySelectorAll(".problems a")) {
      link.addEventListener("click", function (event) {
        const input = document.getElementById(link.getAttribute("href").slice(1));
        if (!input) return;
        event.preventDefault();
        const label = document.querySelector("label[for='" + input.id + "']");
        (label && label.offsetParent !== null ? label : input).scrollIntoView({ block: "center" });
        input.focus({ preventScroll: true });
      });
    }
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", setUp);
  } else {
    setUp();
  }
})();
)js";

}  // namespace

// The view refers to a string literal, which lasts as long as the program, so a caller may keep it
// without copying. The script must not contain a closing parenthesis followed by js and a double
// quote, which would end the raw literal early. It can run before or after the page is parsed:
// setUp waits for DOMContentLoaded while the document is loading and otherwise runs at once.
std::string_view entryScript() {
    return SCRIPT;
}

}  // namespace kit
