#include "console/platform.h"
#include "converter/screen_dump.h"

int main(int argc, char** argv) {
    console::startConsole(argc, argv, "TRELLAMO");
    converter::runConverter();
}
