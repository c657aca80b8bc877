/*
 * Judges text by plain byte comparisons, without the locale.
 */
#include "forms/field_text.h"

namespace forms {

bool isTextByte(char byte) {
    // The cast keeps bytes from 80h up from comparing as negative where char is signed.
    return static_cast<unsigned char>(byte) >= ' ';
}

bool isNumber(std::string_view text) {
    // Only one sign is removed, so "--1" fails below.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    int digits = 0;
    int points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1;
}

}  // namespace forms
