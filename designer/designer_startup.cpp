/*
 * Paints the start-up page with the cursor at row 10, then turns the name from the command line or
 * the prompt into a base name and a file to load.
 */
#include "designer/designer_startup.h"

#include <string>
#include <utility>

#include "console/ascii.h"
#include "console/dos_names.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/screen_image_file.h"
#include "console/text_screen.h"
#include "designer/designer_state.h"

namespace designer {

namespace {

constexpr int BLUE = 1;
constexpr int LIGHT_GREY = 7;
constexpr int YELLOW = 14;
constexpr char DOUBLE_RULE = static_cast<char>(205);
constexpr int RULE_LENGTH = 46;

}  // namespace

void showBanner() {
    console::setPages(0, 0, 0);
    console::setColors(LIGHT_GREY, BLUE);
    console::clear();
    // Only the foreground is given; the background stays blue.
    console::setColors(YELLOW);
    console::writeLine(std::string(17, ' ') + "V a n t r e o");
    console::write(std::string(15, ' '));
    console::writeLine(std::string(RULE_LENGTH, DOUBLE_RULE));
    console::setColors(LIGHT_GREY);
    console::locate(10, 1, 1, 6, 7);
}

void loadScreen(std::string& baseName) {
    std::string name = console::commandTail();
    if (name.empty()) name = console::readItem("Please enter name of file [.SCR]:");
    // Both names below are taken from the upper-case form: menu.img gives the base name MENU and
    // the file MENU.IMG.
    name = console::upperAscii(std::move(name));

    // Only a dot in the last part of the path starts an extension.
    baseName = console::baseNameOf(name);
    const std::string loadName = console::lastPartHasDot(name) ? name : name + ".SCR";

    console::loadImage(loadName, 0);
    // The load is followed by placing the cursor from the designer state, so its row and column
    // must be set before this call.
    const DesignerState& designer = state();
    console::locate(designer.cursorRow, designer.cursorCol);
}

}  // namespace designer
