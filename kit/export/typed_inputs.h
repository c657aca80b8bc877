// What a form's field table says of a field, as its input on a web page says it: the input
// type, the keyboard a phone shows, the pattern a browser checks before it posts (the server
// checks again with the one checker), the help as a title and a choice field's list.
#pragma once

#include <string>

#include "forms/form.h"

namespace kit {

// The input type a field's type asks for: "email", "tel", else "text".
const char* inputTypeOf(const forms::Field& field);

// The attributes of a described field's input, each with a blank before it.
std::string typedInputAttributes(const forms::Field& field);

// A choice field's values as the <datalist> its input names (list="choices-N"); empty for
// another field.
std::string choiceList(const forms::Field& field);

}  // namespace kit
