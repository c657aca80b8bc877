#include "console/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/failure_stop.h"
#include "console/key_decoder.h"
#include "console/platform.h"
#include "console/terminal_mode.h"
#include "console/text_screen.h"
#include "console/utf8.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

struct KeyboardInput {
    int fd = STDIN_FILENO;
    bool chosen = false;              // whether fd is a terminal has been looked at
    bool terminal = false;            // a terminal: its byte stream is decoded into keys
    std::string buffer;               // bytes read; those from taken on are not yet keys
    std::size_t taken = 0;            // bytes at the front of buffer already taken as keys
    bool ended = false;               // the input has reached its end
    Clock::time_point lastArrival{};  // when bytes last came in
    std::string unmapped;             // the first dropped character since it was taken
};

KeyboardInput input;
bool bellForUnmapped = false;
bool unicodeKeys = false;
KeyHook keyHook = nullptr;

// The bytes read but not yet taken as keys.
std::string_view pending() {
    return std::string_view(input.buffer).substr(input.taken);
}

// Drops every byte read.
void dropPending() {
    input.buffer.clear();
    input.taken = 0;
}

// Takes the first n pending bytes as keys (or drops them) without moving the rest: the
// buffer is emptied once all of it is taken, and compacted only when more is read.
void take(std::size_t n) {
    input.taken += n;
    if (input.taken == input.buffer.size()) dropPending();
}

KeyboardInput& source() {
    if (!input.chosen) {
        input.terminal = ::isatty(input.fd) == 1;
        input.chosen = true;
    }
    return input;
}

// At most this much input is held unread as keys: an endless source (a device, a huge
// file) is taken a piece at a time.
constexpr std::size_t MAX_PENDING_BYTES = 4096;

// Reads what the input holds now, without waiting, and sees an end that follows it.
void readAvailable() {
    while (!input.ended && pending().size() < MAX_PENDING_BYTES) {
        pollfd watch{input.fd, POLLIN, 0};
        if (::poll(&watch, 1, 0) <= 0) return;
        char buffer[4096];
        const ssize_t count = ::read(input.fd, buffer, sizeof buffer);
        if (count > 0) {
            // What is taken goes now, once for each read, not once for each key.
            input.buffer.erase(0, input.taken);
            input.taken = 0;
            input.buffer.append(buffer, static_cast<std::size_t>(count));
            input.lastArrival = Clock::now();
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            input.ended = true;
        }
    }
}

// Milliseconds left before an unfinished sequence at the front of the input is settled.
int escapeWaitLeft() {
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - input.lastArrival);
    return waited.count() >= ESCAPE_WAIT_MS ? 0 : ESCAPE_WAIT_MS - static_cast<int>(waited.count());
}

// Redirected input: bytes are keys one by one; the byte 0 and the byte after it form one
// extended key.
std::size_t redirectedKeyLength() {
    const std::string_view bytes = pending();
    if (bytes.empty()) return 0;
    if (unicodeKeys && static_cast<unsigned char>(bytes[0]) >= 0x80) {
        const Utf8Decoded decoded = decodeUtf8(bytes);
        if (decoded.status == Utf8Status::Character) return decoded.length;
        // A sequence the input may still complete waits for it; a broken one is a byte.
        return decoded.status == Utf8Status::Truncated && !input.ended ? 0 : 1;
    }
    const std::size_t length = bytes[0] == '\0' ? 2 : 1;
    return bytes.size() >= length ? length : 0;
}

KeyPress pollRedirected() {
    if (pending().size() < (unicodeKeys ? UTF8_MAX_BYTES : 2)) readAvailable();
    const std::size_t length = redirectedKeyLength();
    if (length == 0) {
        if (input.ended) endProgram();
        return {};
    }
    KeyPress key(pending().substr(0, length));
    take(length);
    if (key.size() > 1 && key[0] != '\0') {
        // A UTF-8 character: its CP437 byte where it has one, else the character itself.
        const int byte = cp437FromUnicode(decodeUtf8(key).codePoint);
        if (byte >= 0x80) return KeyPress(1, static_cast<char>(byte));
    }
    return key;
}

KeyPress pollTerminal() {
    readAvailable();
    while (!pending().empty()) {
        const bool idle = input.ended || escapeWaitLeft() == 0;
        const DecodedKey decoded = decodeKey(pending(), idle);
        if (decoded.status == DecodeStatus::Incomplete) return {};
        if (decoded.unmapped && unicodeKeys) {  // a key of its own, in UTF-8
            KeyPress key(pending().substr(0, decoded.length));
            take(decoded.length);
            return key;
        }
        if (decoded.unmapped && input.unmapped.empty()) {
            input.unmapped = pending().substr(0, decoded.length);
        }
        take(decoded.length);
        if (decoded.status == DecodeStatus::Key) return decoded.key;
        if (decoded.unmapped && bellForUnmapped) ringBell();
    }
    if (input.ended) endAfterHangup();  // a terminal's input ends only when it is gone
    return {};
}

// True when bytes already read hold a key for pollKey (or bytes it will settle at once).
bool keyWaiting() {
    if (!input.terminal) return redirectedKeyLength() > 0;
    if (pending().empty()) return false;
    return decodeKey(pending(), false).status != DecodeStatus::Incomplete || escapeWaitLeft() == 0;
}

// True when pollKey has something to act on without any further byte.
bool keyReady() {
    return input.ended || keyWaiting();
}

// The terminal is brought up to date only when no key read already waits: a burst of keys
// (a paste, a held key) costs one refresh for each piece of it read, not one for each key.
void refreshUnlessKeyWaiting() {
    source();
    if (!keyWaiting()) refreshDisplay();
}

}  // namespace

void setBellForUnmappedCharacters(bool on) {
    bellForUnmapped = on;
}

void setUnicodeKeys(bool on) {
    unicodeKeys = on;
}

std::string takeUnmappedCharacter() {
    return std::exchange(input.unmapped, std::string());
}

void setKeyboardInput(int fd) {
    input = KeyboardInput{};
    input.fd = fd;
}

void setKeyHook(KeyHook hook) {
    keyHook = hook;
}

KeyPress pollKey() {
    if (keyHook) keyHook();
    refreshUnlessKeyWaiting();
    return input.terminal ? pollTerminal() : pollRedirected();
}

std::optional<KeyPress> waitForKey() {
    for (;;) {
        refreshUnlessKeyWaiting();
        waitForInput();
        if (inputEnded()) return std::nullopt;
        KeyPress key = pollKey();
        if (!key.empty()) return key;
    }
}

std::string readChars(int n) {
    std::string result;
    while (static_cast<int>(result.size()) < n) {
        const std::optional<KeyPress> key = waitForKey();
        if (!key) endProgram();
        result += (*key)[0];
    }
    return result;
}

void waitForInput(int timeoutMs) {
    source();
    if (keyReady()) return;
    int timeout = timeoutMs;
    if (input.terminal && !pending().empty()) {
        const int left = escapeWaitLeft();
        timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    pollfd watch[2] = {{input.fd, POLLIN, 0}, {windowChangeFd(), POLLIN, 0}};
    ::poll(watch, watch[1].fd >= 0 ? 2 : 1, timeout);
}

bool inputEnded() {
    source();
    if (input.terminal) return false;  // pollKey itself ends the run when a terminal is gone
    if (pending().size() < (unicodeKeys ? UTF8_MAX_BYTES : 2)) readAvailable();
    return input.ended && redirectedKeyLength() == 0;
}

void flushKeyboard() {
    source();
    dropPending();
    readAvailable();
    dropPending();
}

}  // namespace console
