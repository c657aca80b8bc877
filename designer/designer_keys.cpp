#include "designer/designer_keys.h"

#include "console/failures.h"
#include "console/keyboard.h"

namespace designer {

console::KeyPress nextKey() {
    return console::waitForKey([] { console::stopWithFailure(console::INPUT_PAST_END); });
}

}  // namespace designer
