#include <cstdio>

#include "console/failure_stop.h"
#include "designer/designer_state.h"

namespace designer {

void runDesigner() {
    std::puts("kovrix: the designer is not finished yet");
    console::endProgram();
}

}  // namespace designer
