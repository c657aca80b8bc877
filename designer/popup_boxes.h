// The designer's framed pop-up boxes, drawn on scratch pages over the design screen
// (popup_boxes.cpp; the boxes themselves are the console's, console/popup_box.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/popup_box.h"
#include "designer/designer_state.h"

namespace designer {

// The placement of a box and its frame (console/popup_box.h).
using console::BoxColumns;
using console::drawFrame;
using console::placeBox;

// Shows a message box with a tone until any one key; page 0 is shown again after it.
void showMessage(std::string_view text);
// Draws the prompt box on page (never 0) in the half of the screen away from the cursor and
// leaves that page active and visible with its cursor at the designer's cursor, which the
// caller passes (by default the one DesignerState holds); page 3 keeps the page as it was.
void showPrompt(std::string_view text, int page, DesignerCursor cursor = designerCursor());
// Asks for a line of text in a box as wide as the field (width) allows; returns it as typed.
std::string askText(std::string_view prompt, std::int16_t width);
// Asks a yes/no question; returns "Y" or "N", the only keys it takes (in either case).
std::string askYesNo(std::string_view question);

}  // namespace designer
