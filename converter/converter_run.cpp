#include "console/failure_stop.h"
#include "console/screen_image_file.h"
#include "console/text_screen.h"
#include "converter/screen_dump.h"

namespace converter {

void runConverter() {
    ConverterState& s = converterState();
    for (int r = 0; r < DUMP_ROWS; ++r) {
        s.charRows[r].clear();
        s.attrRows[r].clear();
    }
    console::setPages(0);
    console::clear();
    openDump();
    // Every block is read before anything is painted, so a short dump leaves the screen
    // as it was.
    for (int r = 0; r < DUMP_ROWS; ++r) readDumpRow(s.charRows[r], s.attrRows[r]);
    for (int r = 0; r < DUMP_ROWS; ++r) paintRow(s.charRows[r], s.attrRows[r], r + 1);
    console::saveImage(s.dumpName + ".SCR", 0, console::IMAGE_BYTES);
    console::endProgram();
}

}  // namespace converter
