#include "kit/serve_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"

namespace kit {

namespace {

constexpr const char* SERVER_NAME = "scrkit-serve";

// The directory of the running program, from /proc/self/exe; empty when it cannot be told.
std::string ownDirectory() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminating null and cuts a long path without saying so; a result that
    // fills the buffer is therefore not used.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

int serveCommand(int argc, char** argv) {
    std::vector<char*> arguments{const_cast<char*>(SERVER_NAME)};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    int error = ENOENT;
    for (const std::string& directory : {ownDirectory(), std::string(SCRKIT_INSTALL_BINDIR)}) {
        if (directory.empty()) continue;
        const std::string server = directory + "/" + SERVER_NAME;
        ::execv(server.c_str(), arguments.data());
        // A server that is there but cannot be run says more than one that is not there.
        if (error == ENOENT) error = errno;
    }
    reportError(std::string("serve: cannot run ") + SERVER_NAME + ": " + std::strerror(error));
    return EXIT_BAD_DATA;
}

}  // namespace kit
