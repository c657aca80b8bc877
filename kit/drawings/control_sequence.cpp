/*
 * Splits a sequence in one pass from left to right and answers questions about the parts. The
 * parts are views into the caller's bytes, which must outlive them.
 */
#include "kit/drawings/control_sequence.h"

namespace kit {

namespace {

bool between(char c, char low, char high) {
    return c >= low && c <= high;
}

}  // namespace

ControlSequence controlSequenceAt(std::string_view bytes) {
    ControlSequence sequence;
    if (bytes.size() < 2 || bytes[1] != '[') {
        sequence.text = bytes.substr(0, bytes.size() >= 2 && between(bytes[1], ' ', '~') ? 2 : 1);
        return sequence;
    }
    // For ESC [1;31m the scan goes from 2 to 6, so parameters is "1;31", final is the 'm' at 6 and
    // text is 7 bytes long.
    std::size_t end = 2;
    while (end < bytes.size() && between(bytes[end], '0', '?')) ++end;
    sequence.parameters = bytes.substr(2, end - 2);
    const std::size_t intermediatesStart = end;
    while (end < bytes.size() && between(bytes[end], ' ', '/')) ++end;
    sequence.intermediates = bytes.substr(intermediatesStart, end - intermediatesStart);
    // A byte that cannot end the sequence stays out of text, so a caller can go on from it.
    if (end < bytes.size() && between(bytes[end], '@', '~')) sequence.final = bytes[end++];
    sequence.text = bytes.substr(0, end);
    return sequence;
}

bool isSgr(const ControlSequence& sequence) {
    return sequence.final == 'm' && sequence.intermediates.empty() &&
           sequence.parameters.find_first_not_of("0123456789;") == std::string_view::npos;
}

bool isEraseToLineEnd(const ControlSequence& sequence) {
    return sequence.final == 'K' && sequence.intermediates.empty() &&
           sequence.parameters.find_first_not_of('0') == std::string_view::npos;
}

std::string shownSequence(const ControlSequence& sequence) {
    // text must hold its ESC, since substr(1) throws on an empty view.
    return "ESC" + std::string(sequence.text.substr(1));
}

}  // namespace kit
