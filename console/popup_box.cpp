/*
 * Draws framed boxes on a scratch page while another page stays on view, then switches the view,
 * so that a box appears whole. Placement gives the columns, the frame is drawn from them, and the
 * text row goes in last. The message and yes/no boxes open a box, wait through the caller's
 * function and close the box again, also when the keys have ended. The active page and the colours
 * are shared console state that these calls change.
 */
#include "console/popup_box.h"

#include <algorithm>
#include <string>

#include "console/ascii.h"
#include "console/text_screen.h"

namespace console {

namespace {

constexpr char TOP_LEFT = static_cast<char>(201);
constexpr char TOP_RIGHT = static_cast<char>(187);
constexpr char BOTTOM_LEFT = static_cast<char>(200);
constexpr char BOTTOM_RIGHT = static_cast<char>(188);
constexpr char SIDE = static_cast<char>(186);
constexpr char LINE = static_cast<char>(205);

// An argument of setPages that keeps the display mode.
constexpr std::nullopt_t KEEP_MODE = std::nullopt;

int textLength(std::string_view text) {
    return static_cast<int>(text.size());
}

}  // namespace

// A measure of 37 makes twiceLeft 43; left 21.5 goes to the even 22 and right is 62. A measure of
// 35 gives 22.5, which also goes to 22. The 3 covers a blank on each side of the text and the step
// to the right border.
BoxColumns placeBox(int textMeasure) {
    // left = 40 - L/2 to the nearest whole number, an exact half to the even neighbour.
    const int twiceLeft = 80 - textMeasure;
    // Integer division truncates toward zero, so measures over 80 need the second form: 83 gives
    // -3, and its floor is -2, not -1.
    int left = twiceLeft >= 0 ? twiceLeft / 2 : -((1 - twiceLeft) / 2);  // floor of half
    if (twiceLeft % 2 != 0 && left % 2 != 0) ++left;
    return {left, textMeasure + left + 3};
}

void drawFrame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
    locate(top, left);
    writeLine(std::string(1, TOP_LEFT));
    locate(top, right);
    writeLine(std::string(1, TOP_RIGHT));
    locate(bottom, left);
    writeLine(std::string(1, BOTTOM_LEFT));
    locate(bottom, right);
    writeLine(std::string(1, BOTTOM_RIGHT));

    // The clamp keeps a frame without inner columns from turning a negative width into a huge
    // size.
    const std::string interior(static_cast<std::size_t>(std::max(right - left - 1, 0)), ' ');
    for (int row = top + 1; row <= bottom - 1; ++row) {
        locate(row, left);
        write(std::string(1, SIDE));
        writeLine(interior);
        locate(row, right);
        write(std::string(1, SIDE));
    }
    for (int col = left + 1; col <= right - 1; ++col) {
        locate(top, col);
        write(std::string(1, LINE));
        locate(bottom, col);
        write(std::string(1, LINE));
    }
}

BoxColumns drawBox(const BoxLook& look) {
    const BoxColumns box = placeBox(look.measure);
    setColors(look.foreground, look.background);
    drawFrame(static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(look.top),
              static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(look.bottom));
    locate(look.top + 1, box.left + 1);
    write(" ");
    write(look.text);
    write(look.after);
    return box;
}

BoxColumns openBox(const BoxLook& look, BoxPages pages) {
    copyPage(pages.home, pages.box);
    setPages(KEEP_MODE, pages.box, pages.home);
    const BoxColumns box = drawBox(look);
    setPages(KEEP_MODE, pages.box, pages.box);
    return box;
}

void closeBox(BoxPages pages) {
    // Home comes into view before the box page is cleared.
    setPages(KEEP_MODE, pages.box, pages.home);
    clear();
    setPages(KEEP_MODE, pages.home, pages.home);
}

bool showMessageBox(std::string_view text, BoxPages pages, KeyWait wait) {
    openBox({textLength(text), 5, 7, MESSAGE_FOREGROUND, MESSAGE_BACKGROUND, text}, pages);
    tone(200, 2);
    const bool keyCame = wait().has_value();  // any one key, ordinary or extended
    closeBox(pages);
    return keyCame;
}

std::optional<char> askYesNoBox(std::string_view question, BoxPages pages, KeyWait wait) {
    const BoxColumns box = openBox(
        {textLength(question) + 3, 5, 7, MESSAGE_FOREGROUND, MESSAGE_BACKGROUND, question, "    "},
        pages);
    // The third of the four blanks after the question, in the text row.
    locate(6, box.right - 2);
    std::optional<char> answer;
    while (answer != 'Y' && answer != 'N') {
        const std::optional<KeyPress> key = wait();
        if (!key) break;
        answer = upperAscii((*key)[0]);
    }
    // Another key, such as 'Q', may still be stored when the wait ends.
    if (answer != 'Y' && answer != 'N') answer.reset();
    closeBox(pages);
    return answer;
}

}  // namespace console
