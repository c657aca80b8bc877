// The served page's script (entry_page.h): small, and the page works without it.
#include "kit/export/entry_page.h"

namespace kit {

namespace {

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
    if (holdsDefault(input)) input.setSelectionRange(0, input.value.length);
  }

  // The browser's check decides; the words are the ones the server gives for the same value.
  function formWords(input) {
    input.setCustomValidity("");
    const validity = input.validity;
    if (validity.valueMissing && input.dataset.missing) return input.dataset.missing;
    if (validity.patternMismatch && input.dataset.notNumber) return input.dataset.notNumber;
    return "";
  }
  function sayFormWords(input) {
    input.setCustomValidity(formWords(input));
  }

  function setUp() {
    for (const input of document.querySelectorAll(".field input")) {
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

std::string_view entryScript() {
    return SCRIPT;
}

}  // namespace kit
