// The screen-dump converter: a raw 4000-byte text page painted on page 0 and saved as a
// screen image file. Its steps are in screen_dump.cpp, its whole run in converter_run.cpp.
#pragma once

#include <array>
#include <string>

namespace converter {

inline constexpr int DUMP_ROWS = 25;
inline constexpr int DUMP_BLOCK_BYTES = 160;

struct ConverterState {
    std::string dumpName;
    int dumpFd = -1;
    std::array<std::string, DUMP_ROWS> charRows;
    std::array<std::string, DUMP_ROWS> attrRows;
};

ConverterState& converterState();

void openDump();
void readDumpRow(std::string& charRow, std::string& attrRow);
void paintRow(const std::string& charRow, const std::string& attrRow, int row);

// The converter's whole run.
void runConverter();

}  // namespace converter
