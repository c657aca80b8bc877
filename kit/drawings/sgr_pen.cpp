#include "kit/drawings/sgr_pen.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kit/drawings/nearest_colour.h"

namespace kit {

namespace {

// Above this a parameter stands for "too big" whatever its digits.
constexpr int LARGEST_PARAMETER = 100000;

// One parameter: its number (empty text is 0), or nothing when it is not digits alone.
std::optional<int> parameterNumber(std::string_view text) {
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = std::min(number * 10 + (c - '0'), LARGEST_PARAMETER);
    }
    return number;
}

std::vector<std::string_view> splitParameters(std::string_view parameters) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = parameters.find(';', start);
        parts.push_back(parameters.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The text of parts first to last (inclusive, as far as there are parts) joined by ";".
std::string joined(const std::vector<std::string_view>& parts, std::size_t first,
                   std::size_t last) {
    std::string text;
    for (std::size_t i = first; i <= last && i < parts.size(); ++i) {
        if (i > first) text += ';';
        text += parts[i];
    }
    return text;
}

// The colour of "5;N" or "2;R;G;B" after a 38 or 48 at parts[at], and the index of its last
// part; nothing when they are not there or out of range.
std::optional<std::pair<int, std::size_t>> extendedColour(
    const std::vector<std::string_view>& parts, std::size_t at) {
    std::vector<int> numbers;
    for (std::size_t i = at + 1; i < parts.size() && numbers.size() < 4; ++i) {
        const auto number = parameterNumber(parts[i]);
        if (!number) break;
        numbers.push_back(*number);
        if (numbers[0] == 5 && numbers.size() == 2) break;
    }
    if (numbers.size() == 2 && numbers[0] == 5 && numbers[1] <= 255) {
        return std::pair{paletteColourOf256(numbers[1]), at + 2};
    }
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] <= 255 && numbers[2] <= 255 &&
        numbers[3] <= 255) {
        return std::pair{nearestPaletteColour({numbers[1], numbers[2], numbers[3]}), at + 4};
    }
    return std::nullopt;
}

// The number of parts after a 38 or 48 at parts[at] that its colour form takes, as written.
std::size_t colourFormLength(const std::vector<std::string_view>& parts, std::size_t at) {
    if (at + 1 >= parts.size()) return 0;
    if (parts[at + 1] == "5") return 2;
    if (parts[at + 1] == "2") return 4;
    return 1;
}

// Applies a parameter of one number; false when it is not one of the list.
bool applySimple(int code, const PenColours& defaults, Pen& pen) {
    if (code == 0) {
        pen = Pen{defaults};
    } else if (code == 1 || code == 22) {
        pen.bold = code == 1;
    } else if (code == 5 || code == 25) {
        pen.blink = code == 5;
    } else if (code == 7 || code == 27) {
        pen.reverse = code == 7;
    } else if (code >= 30 && code <= 37) {
        pen.colours.foreground = paletteColourOfAnsi(code - 30);
        pen.foregroundFrom = ForegroundFrom::Ansi;
    } else if (code == 39) {
        pen.colours.foreground = defaults.foreground;
        pen.foregroundFrom = ForegroundFrom::Defaults;
    } else if (code >= 40 && code <= 47) {
        pen.colours.background = paletteColourOfAnsi(code - 40);
    } else if (code == 49) {
        pen.colours.background = defaults.background;
    } else if (code >= 90 && code <= 97) {
        pen.colours.foreground = paletteColourOfAnsi(code - 90 + 8);
        pen.foregroundFrom = ForegroundFrom::Extended;
    } else if (code >= 100 && code <= 107) {
        pen.colours.background = paletteColourOfAnsi(code - 100 + 8);
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> applySgr(std::string_view parameters, const PenColours& defaults,
                                    Pen& pen) {
    const std::vector<std::string_view> parts = splitParameters(parameters);
    std::optional<std::string> firstSkipped;
    const auto skip = [&firstSkipped](std::string text) {
        if (!firstSkipped) firstSkipped = std::move(text);
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto code = parameterNumber(parts[i]);
        if (code && (*code == 38 || *code == 48)) {
            const auto colour = extendedColour(parts, i);
            if (!colour) {
                skip(joined(parts, i, i + colourFormLength(parts, i)));
                break;
            }
            if (*code == 38) {
                pen.colours.foreground = colour->first;
                pen.foregroundFrom = ForegroundFrom::Extended;
            } else {
                pen.colours.background = colour->first;
            }
            i = colour->second;
        } else if (!code || !applySimple(*code, defaults, pen)) {
            skip(std::string(parts[i]));
        }
    }
    return firstSkipped;
}

PenColours erasingColours(const Pen& pen, const PenRules& rules) {
    PenColours shown = pen.colours;
    const bool brightens =
        pen.foregroundFrom == ForegroundFrom::Ansi ||
        (pen.foregroundFrom == ForegroundFrom::Defaults && rules.boldBrightensDefaults);
    if (pen.bold && brightens && shown.foreground < 8) shown.foreground += 8;
    if (rules.blinkBrightens && pen.blink && shown.background < 8) shown.background += 8;
    return shown;
}

PenColours drawnColours(const Pen& pen, const PenRules& rules) {
    PenColours shown = erasingColours(pen, rules);
    if (pen.reverse) std::swap(shown.foreground, shown.background);
    return shown;
}

}  // namespace kit
