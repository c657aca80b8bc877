// What a field's text may hold: the bytes that are typed as text, and what a number is.
#pragma once

#include <string_view>

namespace forms {

// True for a byte typed as text into a field: every byte from 20h; the control codes below
// it are keys, never text.
bool isTextByte(char byte);

// True for an optional sign, digits and at most one decimal point with a digit on at least
// one side of it ("12", "-3.5", ".5", "7.").
bool isNumber(std::string_view text);

}  // namespace forms
