// Framed pop-up boxes drawn on scratch pages over the design screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace designer {

struct BoxColumns {
    int left;
    int right;
};
// Horizontal placement of a box whose text measure is L characters.
BoxColumns placeBox(int textMeasure);

void drawFrame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
void showMessage(std::string_view text);
void showPrompt(std::string_view text, int page);
std::string askText(std::string_view prompt, std::int16_t width);
std::string askYesNo(std::string_view question);

}  // namespace designer
