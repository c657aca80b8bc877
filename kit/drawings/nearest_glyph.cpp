#include "kit/drawings/nearest_glyph.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "console/utf8.h"

namespace kit {

namespace {

// A run of code points first to last drawn as one stand-in.
struct StandIn {
    char32_t first;
    char32_t last;
    char32_t drawnAs;
};

// In order of code point, no two runs overlapping.
constexpr StandIn STAND_INS[] = {
    {U'\u2010', U'\u2015', U'-'},   // hyphen, non-breaking hyphen, figure dash, en, em, bar
    {U'\u2018', U'\u201B', U'\''},  // single quotes: ‘ ’ ‚ ‛
    {U'\u201C', U'\u201F', U'"'},   // double quotes: “ ” „ ‟
    {U'\u2032', U'\u2032', U'\''},  // prime
    {U'\u2033', U'\u2033', U'"'},   // double prime
    {U'\u2039', U'\u2039', U'<'},   // single angle quotes
    {U'\u203A', U'\u203A', U'>'},
    {U'\u2212', U'\u2212', U'-'},  // minus sign
    {U'\u2501', U'\u2501', U'─'},  // heavy horizontal
    {U'\u2503', U'\u2503', U'│'},  // heavy vertical
    {U'\u2504', U'\u2505', U'─'},  // triple dash horizontal, light and heavy
    {U'\u2506', U'\u2507', U'│'},
    {U'\u2508', U'\u2509', U'─'},  // quadruple dash
    {U'\u250A', U'\u250B', U'│'},
    {U'\u250D', U'\u250F', U'┌'},  // heavy and mixed corners, tees and crosses
    {U'\u2511', U'\u2513', U'┐'},
    {U'\u2515', U'\u2517', U'└'},
    {U'\u2519', U'\u251B', U'┘'},
    {U'\u251D', U'\u2523', U'├'},
    {U'\u2525', U'\u252B', U'┤'},
    {U'\u252D', U'\u2533', U'┬'},
    {U'\u2535', U'\u253B', U'┴'},
    {U'\u253D', U'\u254B', U'┼'},
    {U'\u254C', U'\u254D', U'─'},  // double dash
    {U'\u254E', U'\u254F', U'│'},
    {U'\u256D', U'\u256D', U'┌'},  // rounded corners
    {U'\u256E', U'\u256E', U'┐'},
    {U'\u256F', U'\u256F', U'┘'},
    {U'\u2570', U'\u2570', U'└'},
    {U'\u2571', U'\u2571', U'/'},  // diagonals
    {U'\u2572', U'\u2572', U'\\'},
    {U'\u2573', U'\u2573', U'X'},
    {U'\u2574', U'\u2574', U'─'},  // half lines, light and heavy
    {U'\u2575', U'\u2575', U'│'},
    {U'\u2576', U'\u2576', U'─'},
    {U'\u2577', U'\u2577', U'│'},
    {U'\u2578', U'\u2578', U'─'},
    {U'\u2579', U'\u2579', U'│'},
    {U'\u257A', U'\u257A', U'─'},
    {U'\u257B', U'\u257B', U'│'},
    {U'\u257C', U'\u257C', U'─'},  // light and heavy joined
    {U'\u257D', U'\u257D', U'│'},
    {U'\u257E', U'\u257E', U'─'},
    {U'\u257F', U'\u257F', U'│'},
    {U'\u2583', U'\u2583', U'▄'},  // lower three, five and six eighths
    {U'\u2585', U'\u2586', U'▄'},
    {U'\u2587', U'\u2587', U'█'},  // lower seven eighths
    {U'\u2589', U'\u2589', U'█'},  // left seven eighths
    {U'\u258A', U'\u258B', U'▌'},  // left six and five eighths
    {U'\u258D', U'\u258D', U'▌'},  // left three eighths
    {U'\u2596', U'\u2597', U'▄'},  // quadrant lower left, lower right
    {U'\u2598', U'\u2598', U'▀'},  // upper left
    {U'\u2599', U'\u259C', U'█'},  // three quadrants, and upper left with lower right
    {U'\u259D', U'\u259D', U'▀'},  // upper right
    {U'\u259E', U'\u259F', U'█'},  // upper right with lower left, and three quadrants
};

}  // namespace

std::optional<char32_t> nearestDrawnCharacter(char32_t codePoint) {
    const auto* run =
        std::lower_bound(std::begin(STAND_INS), std::end(STAND_INS), codePoint,
                         [](const StandIn& standIn, char32_t c) { return standIn.last < c; });
    if (run == std::end(STAND_INS) || codePoint < run->first) return std::nullopt;
    return run->drawnAs;
}

std::string drawnAsMessage(char32_t codePoint, char32_t standIn) {
    const auto glyph = [](char32_t c) {
        std::string text;
        console::appendUtf8(text, c);
        return text;
    };
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return std::string(name) + " '" + glyph(codePoint) + "' drawn as '" + glyph(standIn) + "'";
}

}  // namespace kit
