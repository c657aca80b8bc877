/*
 * Answers a request for information, such as --version, and ends with its status, or else starts
 * the console and runs the designer.
 */
#include "console/platform.h"
#include "console/program_information.h"
#include "designer/designer_state.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: kovrix [NAME]\n"
    "Mark up to 20 input fields on a text-mode screen image and save them.\n"
    "\n"
    "NAME is the screen image NAME.SCR (an extension given is kept); without it kovrix\n"
    "asks for one. The fields are written to NAME.DEF beside the image when you leave.\n"
    "\n"
    "Keys: arrows move the cursor, Home and End go to the corners, Alt+F starts a field\n"
    "(Right/Left stretch it, Enter accepts, Esc abandons), Esc saves and quits.\n"
    "With keys from a pipe, byte 0 and a scan code form an extended key; the keys must\n"
    "end with Esc, or nothing is saved (\"Input past end of file\", status 1).\n"
    "\n"
    "kovrix --version prints the version. A file named --help.SCR: kovrix ./--help\n"
    "More in man kovrix.\n";

}  // namespace

int main(int argc, char** argv) {
    // The test is whether a status is present, not whether it is nonzero, so a request answered
    // with status 0 ends the program too. Returning here leaves the console unstarted.
    if (const auto status = console::answerInformationRequest(argc, argv, "kovrix", USAGE)) {
        return *status;
    }
    console::startConsole(argc, argv, "KOVRIX");
    designer::runDesigner();
}
