#include "console/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/failure_stop.h"
#include "console/platform.h"

namespace console {

namespace {

struct KeyboardInput {
    int fd = STDIN_FILENO;
    std::string pending;  // bytes read but not yet taken as keys
    bool ended = false;   // the input has reached its end
};

KeyboardInput input;
std::vector<std::string> arguments;

// Reads whatever the input holds now, without waiting.
void readAvailable() {
    if (input.ended) return;
    pollfd watch{input.fd, POLLIN, 0};
    if (::poll(&watch, 1, 0) <= 0) return;
    char buffer[4096];
    const ssize_t count = ::read(input.fd, buffer, sizeof buffer);
    if (count > 0) {
        input.pending.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        input.ended = true;
    }
}

}  // namespace

void setKeyboardInput(int fd) {
    input = KeyboardInput{fd, {}, false};
}

KeyPress pollKey() {
    refreshDisplay();
    if (input.pending.size() < 2) readAvailable();
    if (input.pending.empty()) {
        if (input.ended) endProgram();
        return {};
    }
    // The byte 0 and the byte after it form one extended key.
    const std::size_t length = input.pending[0] == '\0' ? 2 : 1;
    if (input.pending.size() < length) {
        if (input.ended) endProgram();
        return {};
    }
    KeyPress key = input.pending.substr(0, length);
    input.pending.erase(0, length);
    return key;
}

std::string readChars(int n) {
    std::string result;
    while (static_cast<int>(result.size()) < n) {
        const KeyPress key = pollKey();
        if (key.empty()) {
            waitForInput();
            continue;
        }
        result += key[0];
    }
    return result;
}

void waitForInput(int timeoutMs) {
    if (!input.pending.empty() || input.ended) return;
    pollfd watch{input.fd, POLLIN, 0};
    ::poll(&watch, 1, timeoutMs);
}

bool inputEnded() {
    if (input.pending.size() < 2) readAvailable();
    const bool wholeKeyLeft =
        !input.pending.empty() && (input.pending[0] != '\0' || input.pending.size() >= 2);
    return input.ended && !wholeKeyLeft;
}

void flushKeyboard() {
    input.pending.clear();
    readAvailable();
    input.pending.clear();
}

void setCommandLine(int argc, char** argv) {
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string commandTail() {
    std::string tail;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) tail += ' ';
        tail += arguments[i];
    }
    const std::size_t start = tail.find_first_not_of(' ');
    tail.erase(0, start == std::string::npos ? tail.size() : start);
    const std::size_t end = tail.find('\r');
    if (end != std::string::npos) tail.erase(end);
    for (char& c : tail) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return tail;
}

}  // namespace console
