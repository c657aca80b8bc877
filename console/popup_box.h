// Framed pop-up boxes drawn on a scratch page over the page the user sees: the message box
// that waits for any key and the yes/no question, with the key wait given by the caller
// (popup_box.cpp). The designer's boxes (designer/popup_boxes.h) are made of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key_codes.h"

namespace console {

struct BoxColumns {
    int left;
    int right;
};
// Horizontal placement of a box whose text measure is L characters.
BoxColumns placeBox(int textMeasure);

// Draws a double-line frame with a blank interior on the active page, in the current colours.
void drawFrame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);

// What a box shows and where: its text measure, its top and bottom rows, its colours, and
// its text row (the row below the top), which holds one blank, the text, then `after`.
struct BoxLook {
    int measure;
    int top;
    int bottom;
    int foreground;
    int background;
    std::string_view text;
    std::string_view after = " ";
};

// The page a box comes back to (the one the user works on) and the scratch page it is
// drawn on.
struct BoxPages {
    int home;
    int box;
};

// The caller's wait for a key: nothing when the keys have ended.
using KeyWait = std::optional<KeyPress> (*)();

inline constexpr int MESSAGE_FOREGROUND = 7;
inline constexpr int MESSAGE_BACKGROUND = 4;

// Draws a box on the active page: the frame in the box's colours and its text row.
BoxColumns drawBox(const BoxLook& look);
// Draws the box on the box page over a copy of the home page, which stays visible until the
// box is whole; then the box page is shown.
BoxColumns openBox(const BoxLook& look, BoxPages pages);
// Shows the home page again and blanks the box page.
void closeBox(BoxPages pages);

// Shows a message box with a tone until any one key; the home page is shown again after it.
// False when the keys ended instead.
bool showMessageBox(std::string_view text, BoxPages pages, KeyWait wait);
// Asks a yes/no question; 'Y' or 'N', the only keys it takes (in either case), or nothing
// when the keys ended first.
std::optional<char> askYesNoBox(std::string_view question, BoxPages pages, KeyWait wait);

}  // namespace console
