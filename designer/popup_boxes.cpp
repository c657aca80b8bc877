#include "designer/popup_boxes.h"

#include <algorithm>
#include <string>

#include "console/ascii.h"
#include "console/line_input.h"
#include "console/text_screen.h"
#include "designer/design_pages.h"
#include "designer/designer_keys.h"

namespace designer {

namespace {

// The widest text measure whose frame still fits within columns 1 to 80.
constexpr int WIDEST_MEASURE = 75;

constexpr int MESSAGE_FOREGROUND = 7;
constexpr int MESSAGE_BACKGROUND = 4;
constexpr int INPUT_FOREGROUND = 7;
constexpr int INPUT_BACKGROUND = 1;

constexpr char TOP_LEFT = static_cast<char>(201);
constexpr char TOP_RIGHT = static_cast<char>(187);
constexpr char BOTTOM_LEFT = static_cast<char>(200);
constexpr char BOTTOM_RIGHT = static_cast<char>(188);
constexpr char SIDE = static_cast<char>(186);
constexpr char LINE = static_cast<char>(205);

int textLength(std::string_view text) {
    return static_cast<int>(text.size());
}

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

// Draws a box on the active page: the frame in the box's colours and its text row.
BoxColumns drawBox(const BoxLook& look) {
    const BoxColumns box = placeBox(look.measure);
    console::setColors(look.foreground, look.background);
    drawFrame(static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(look.top),
              static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(look.bottom));
    console::locate(look.top + 1, box.left + 1);
    console::write(" ");
    console::write(look.text);
    console::write(look.after);
    return box;
}

// Draws the box on the box page over a copy of the design screen, which stays visible
// until the box is whole; then the box page is shown.
BoxColumns openBox(const BoxLook& look) {
    console::copyPage(DESIGN_PAGE, BOX_PAGE);
    console::setPages(KEEP, BOX_PAGE, DESIGN_PAGE);
    const BoxColumns box = drawBox(look);
    console::setPages(KEEP, BOX_PAGE, BOX_PAGE);
    return box;
}

// Shows the design screen again and blanks the box page.
void closeBoxPage() {
    console::setPages(KEEP, BOX_PAGE, DESIGN_PAGE);
    console::clear();
    console::setPages(KEEP, DESIGN_PAGE, DESIGN_PAGE);
}

}  // namespace

BoxColumns placeBox(int textMeasure) {
    // left = 40 - L/2 to the nearest whole number, an exact half to the even neighbour.
    const int twiceLeft = 80 - textMeasure;
    int left = twiceLeft >= 0 ? twiceLeft / 2 : -((1 - twiceLeft) / 2);  // floor of half
    if (twiceLeft % 2 != 0 && left % 2 != 0) ++left;
    return {left, textMeasure + left + 3};
}

void drawFrame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
    console::locate(top, left);
    console::writeLine(std::string(1, TOP_LEFT));
    console::locate(top, right);
    console::writeLine(std::string(1, TOP_RIGHT));
    console::locate(bottom, left);
    console::writeLine(std::string(1, BOTTOM_LEFT));
    console::locate(bottom, right);
    console::writeLine(std::string(1, BOTTOM_RIGHT));

    const std::string interior(static_cast<std::size_t>(std::max(right - left - 1, 0)), ' ');
    for (int row = top + 1; row <= bottom - 1; ++row) {
        console::locate(row, left);
        console::write(std::string(1, SIDE));
        console::writeLine(interior);
        console::locate(row, right);
        console::write(std::string(1, SIDE));
    }
    for (int col = left + 1; col <= right - 1; ++col) {
        console::locate(top, col);
        console::write(std::string(1, LINE));
        console::locate(bottom, col);
        console::write(std::string(1, LINE));
    }
}

void showMessage(std::string_view text) {
    openBox({textLength(text), 5, 7, MESSAGE_FOREGROUND, MESSAGE_BACKGROUND, text});
    console::tone(200, 2);
    nextKey();  // any one key, ordinary or extended, closes the box
    closeBoxPage();
}

void showPrompt(std::string_view text, int page, DesignerCursor cursor) {
    console::copyPage(page, STILL_PAGE);
    console::setPages(KEEP, page, STILL_PAGE);
    // The box lies in the half of the screen away from the cursor row.
    const int top = cursor.row < 15 ? 18 : 5;
    drawBox({textLength(text), top, top + 2, MESSAGE_FOREGROUND, MESSAGE_BACKGROUND, text});
    console::setPages(KEEP, page, page);
    console::locate(cursor.row, cursor.col);
}

std::string askText(std::string_view prompt, std::int16_t width) {
    // A field too long for the screen gets the widest box that fits; the line itself may
    // still be as long as the line editor allows.
    const int measure = std::max<int>(std::min<int>(width, WIDEST_MEASURE), textLength(prompt));
    const BoxColumns box = openBox({measure, 5, 8, INPUT_FOREGROUND, INPUT_BACKGROUND, prompt});
    console::locate(7, box.left + 2);
    console::setColors(INPUT_FOREGROUND, INPUT_BACKGROUND);
    std::string line = console::readLine("", true);
    closeBoxPage();
    return line;
}

std::string askYesNo(std::string_view question) {
    const BoxColumns box = openBox(
        {textLength(question) + 3, 5, 7, MESSAGE_FOREGROUND, MESSAGE_BACKGROUND, question, "    "});
    console::locate(6, box.right - 2);
    char answer = 0;
    while (answer != 'Y' && answer != 'N') answer = console::upperAscii(nextKey()[0]);
    closeBoxPage();
    return std::string(1, answer);
}

}  // namespace designer
