#include <cstdio>

#include "console/failure_stop.h"
#include "converter/screen_dump.h"

namespace converter {

void runConverter() {
    std::puts("trellamo: the converter is not finished yet");
    console::endProgram();
}

}  // namespace converter
