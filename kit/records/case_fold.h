// Text made blind to case for all of Unicode, as Find compares a part of a text.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// UTF-8 text case-folded and composed (NFC) by libutf8proc: "MÜLLER" and "müller" give the
// same bytes. Bytes that are not UTF-8 come back as they are.
std::string foldedCase(std::string_view utf8);

}  // namespace kit
