/*
 * An empty result from waitForKey stops the program, so callers need no check for one.
 */
#include "designer/designer_keys.h"

#include "console/failures.h"
#include "console/keyboard.h"

namespace designer {

console::KeyPress nextKey() {
    if (std::optional<console::KeyPress> key = console::waitForKey()) return *key;
    console::stopWithFailure(console::INPUT_PAST_END);
}

}  // namespace designer
