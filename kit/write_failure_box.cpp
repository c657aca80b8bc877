#include "kit/write_failure_box.h"

#include "console/path_parts.h"
#include "console/popup_box.h"

namespace kit {

namespace {

// The last column of the screen, which a box must not pass.
constexpr int LAST_COLUMN = 80;

// Whether a message box of this text stays on the screen.
bool fitsABox(std::string_view text) {
    const console::BoxColumns box = console::placeBox(static_cast<int>(text.size()));
    return box.left >= 1 && box.right <= LAST_COLUMN;
}

}  // namespace

std::string writeFailureBox(const RecordStore& store, std::string_view why) {
    std::string message = notWrittenMessage(store, why, store.path);
    if (fitsABox(message)) return message;
    message = notWrittenMessage(store, why, console::pathLastPart(store.path));
    while (!fitsABox(message)) message.erase(message.size() - 4) += "...";
    return message;
}

}  // namespace kit
