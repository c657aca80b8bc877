#include "designer/popup_boxes.h"

#include <algorithm>
#include <string>

#include "console/line_input.h"
#include "console/text_screen.h"
#include "designer/design_pages.h"
#include "designer/designer_state.h"

namespace designer {

namespace {

// The widest text measure whose frame still fits within columns 1 to 80.
constexpr int WIDEST_MEASURE = 75;

constexpr int INPUT_FOREGROUND = 7;
constexpr int INPUT_BACKGROUND = 1;

// The designer's boxes are drawn on the box page and come back to the design screen.
constexpr console::BoxPages DESIGNER_BOXES = {DESIGN_PAGE, BOX_PAGE};

int textLength(std::string_view text) {
    return static_cast<int>(text.size());
}

// The designer's key wait never reports the end of the keys: waitKey stops the program with
// "Input past end of file" there.
std::optional<console::KeyPress> designerKey() {
    std::string key;
    waitKey(key);
    return key;
}

}  // namespace

void showMessage(std::string_view text) {
    console::showMessageBox(text, DESIGNER_BOXES, designerKey);
}

void showPrompt(std::string_view text, int page, DesignerCursor cursor) {
    console::copyPage(page, STILL_PAGE);
    console::setPages(KEEP, page, STILL_PAGE);
    // The box lies in the half of the screen away from the cursor row.
    const int top = cursor.row < 15 ? 18 : 5;
    console::drawBox({textLength(text), top, top + 2, console::MESSAGE_FOREGROUND,
                      console::MESSAGE_BACKGROUND, text});
    console::setPages(KEEP, page, page);
    console::locate(cursor.row, cursor.col);
}

std::string askText(std::string_view prompt, std::int16_t width) {
    // A field too long for the screen gets the widest box that fits; the line itself may
    // still be as long as the line editor allows.
    const int measure = std::max<int>(std::min<int>(width, WIDEST_MEASURE), textLength(prompt));
    const console::BoxColumns box = console::openBox(
        {measure, 5, 8, INPUT_FOREGROUND, INPUT_BACKGROUND, prompt}, DESIGNER_BOXES);
    console::locate(7, box.left + 2);
    console::setColors(INPUT_FOREGROUND, INPUT_BACKGROUND);
    std::string line = console::readLine("", true);
    console::closeBox(DESIGNER_BOXES);
    return line;
}

std::string askYesNo(std::string_view question) {
    return std::string(1, *console::askYesNoBox(question, DESIGNER_BOXES, designerKey));
}

}  // namespace designer
