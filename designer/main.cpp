#include "console/platform.h"
#include "designer/designer_state.h"

int main(int argc, char** argv) {
    console::startConsole(argc, argv, "KOVRIX");
    designer::runDesigner();
}
