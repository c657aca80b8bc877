#include "designer/popup_boxes.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/text_screen.h"
#include "designer/designer_state.h"

namespace designer {

namespace {

// The design screen, the page the boxes draw on, and the still copy shown while a prompt
// is drawn.
constexpr int DESIGN_PAGE = 0;
constexpr int BOX_PAGE = 2;
constexpr int STILL_PAGE = 3;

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

constexpr std::nullopt_t KEEP = std::nullopt;

int textLength(std::string_view text) {
    return static_cast<int>(text.size());
}

// Draws the box on the box page over a copy of the design screen, which stays visible.
void openBoxPage() {
    console::copyPage(DESIGN_PAGE, BOX_PAGE);
    console::setPages(KEEP, BOX_PAGE, DESIGN_PAGE);
}

// Shows the design screen again and blanks the box page.
void closeBoxPage() {
    console::setPages(KEEP, BOX_PAGE, DESIGN_PAGE);
    console::clear();
    console::setPages(KEEP, DESIGN_PAGE, DESIGN_PAGE);
}

// Waits for any one key, ordinary or extended, sleeping until input may have come.
console::KeyPress nextKey() {
    for (;;) {
        console::KeyPress key = console::pollKey();
        if (!key.empty()) return key;
        console::waitForInput();
    }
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
    openBoxPage();
    const BoxColumns box = placeBox(textLength(text));
    console::setColors(MESSAGE_FOREGROUND, MESSAGE_BACKGROUND);
    drawFrame(static_cast<std::int16_t>(box.left), 5, static_cast<std::int16_t>(box.right), 7);
    console::locate(6, box.left + 1);
    console::write(" ");
    console::write(text);
    console::write(" ");
    console::setPages(KEEP, BOX_PAGE, BOX_PAGE);
    console::tone(200, 2);
    nextKey();  // any one key, ordinary or extended, closes the box
    closeBoxPage();
}

void showPrompt(std::string_view text, int page) {
    const int row = state().cursorRow;
    const int col = state().cursorCol;
    console::copyPage(page, STILL_PAGE);
    console::setPages(KEEP, page, STILL_PAGE);
    const BoxColumns box = placeBox(textLength(text));
    // The box lies in the half of the screen away from the cursor row.
    const int top = row < 15 ? 18 : 5;
    const int bottom = top + 2;
    console::setColors(MESSAGE_FOREGROUND, MESSAGE_BACKGROUND);
    drawFrame(static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(top),
              static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(bottom));
    console::locate(top + 1, box.left + 1);
    console::write(" ");
    console::write(text);
    console::write(" ");
    console::setPages(KEEP, page, page);
    console::locate(row, col);
}

std::string askText(std::string_view prompt, std::int16_t width) {
    openBoxPage();
    // A field too long for the screen gets the widest box that fits; the line itself may
    // still be as long as the line editor allows.
    const int measure = std::max<int>(std::min<int>(width, WIDEST_MEASURE), textLength(prompt));
    const BoxColumns box = placeBox(measure);
    console::setColors(INPUT_FOREGROUND, INPUT_BACKGROUND);
    drawFrame(static_cast<std::int16_t>(box.left), 5, static_cast<std::int16_t>(box.right), 8);
    console::locate(6, box.left + 1);
    console::write(" ");
    console::write(prompt);
    console::write(" ");
    console::setPages(KEEP, BOX_PAGE, BOX_PAGE);
    console::locate(7, box.left + 2);
    console::setColors(INPUT_FOREGROUND, INPUT_BACKGROUND);
    std::string line = console::readLine("", true);
    closeBoxPage();
    return line;
}

std::string askYesNo(std::string_view question) {
    openBoxPage();
    const BoxColumns box = placeBox(textLength(question) + 3);
    console::setColors(MESSAGE_FOREGROUND, MESSAGE_BACKGROUND);
    drawFrame(static_cast<std::int16_t>(box.left), 5, static_cast<std::int16_t>(box.right), 7);
    console::locate(6, box.left + 1);
    console::write(" ");
    console::write(question);
    console::write("    ");
    console::locate(6, box.right - 2);
    console::setPages(KEEP, BOX_PAGE, BOX_PAGE);
    char answer = 0;
    while (answer != 'Y' && answer != 'N') {
        answer = console::readChars(1)[0];
        if (answer >= 'a' && answer <= 'z') answer = static_cast<char>(answer - 'a' + 'A');
    }
    closeBoxPage();
    return std::string(1, answer);
}

}  // namespace designer
