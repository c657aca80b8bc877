// The served page's control of a described field, fitted to its type: a date input for a
// date of one field, a list to pick from for a choice, the keyboard a number needs, what the
// browser checks before it posts (required, pattern, min, max, the type) and, for each of
// those, the one checker's words for the value in data- attributes, which the page's script
// has the browser say. The server checks every post again.
#pragma once

#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

// True where a field table's entry describes the field and no other field joins it: then
// its input holds the whole value (a date of one field is a date input).
bool holdsWholeValue(const forms::Form& form, const forms::Field& field);

// The autocomplete token a field's name says it holds ("name", "email", "tel"), else "off".
std::string autocompleteOf(const forms::Field& field);

// The attributes of a described field's input or list, each after a blank, without its id,
// name, value and style: type-specific attributes and the checker's words.
std::string typedControlAttributes(const forms::Form& form, const forms::Field& field);

// The input's value as its control holds it: a date input's in ISO 8601.
std::string controlValue(const forms::Form& form, const forms::Field& field,
                         std::string_view value);

// True where the field is a choice shown as a <select> of its values.
bool isChoiceList(const forms::Field& field);

// The <option>s of a choice field's <select>, the one equal to value selected.
std::string choiceOptions(const forms::Field& field, std::string_view value);

}  // namespace kit
