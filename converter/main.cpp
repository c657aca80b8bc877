/*
 * Answers a request for information from the command line before the console is started, and
 * otherwise starts the console and runs the converter.
 */
#include "console/platform.h"
#include "console/program_information.h"
#include "converter/screen_dump.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: trellamo [NAME]\n"
    "Convert a raw 80 x 25 screen dump into a screen image file.\n"
    "\n"
    "NAME is the dump: 4000 bytes of character and attribute pairs, row 1 first. Without it\n"
    "trellamo asks for one. It shows the screen and writes it as the screen image NAME.SCR\n"
    "(NAME up to the first dot of its last part) beside the dump, replacing an old one.\n"
    "\n"
    "Keys: none; the program ends once the image is written.\n"
    "\n"
    "trellamo --version prints the version. A file named --help: trellamo ./--help\n"
    "More in man trellamo; the images are opened with kovrix (man kovrix).\n";

}  // namespace

int main(int argc, char** argv) {
    // The test is whether there is a status, not what it is, so a status of 0 also returns here.
    if (const auto status = console::answerInformationRequest(argc, argv, "trellamo", USAGE)) {
        return *status;
    }
    console::startConsole(argc, argv, "TRELLAMO");
    converter::runConverter();
}
