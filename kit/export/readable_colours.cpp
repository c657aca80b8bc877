/*
 * Measures contrast by the WCAG formula and uses it to choose among the 16 palette colours. The
 * ratio runs from 1 for equal colours to 21 for black and white. readableAttribute replaces a pair
 * that is too weak by the nearest one that is strong enough, and focusRings looks for ring colours
 * that stand out from an input and its surroundings.
 */
#include "kit/export/readable_colours.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace kit {

namespace {

// Turns an sRGB component of 0 to 255 into linear light from 0 to 1; values up to 10 take the
// straight part of the curve.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const console::Rgb& colour) {
    return 0.2126 * channel(colour.red) + 0.7152 * channel(colour.green) +
           0.0722 * channel(colour.blue);
}

int squaredDistance(const console::Rgb& one, const console::Rgb& other) {
    const int red = one.red - other.red;
    const int green = one.green - other.green;
    const int blue = one.blue - other.blue;
    return red * red + green * green + blue * blue;
}

}  // namespace

double contrastRatio(const console::Rgb& one, const console::Rgb& other) {
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::uint8_t readableAttribute(std::uint8_t attribute) {
    const int text = attribute & 15;
    const int background = (attribute >> 4) & 7;
    const auto& palette = console::CGA_PALETTE;
    if (contrastRatio(palette[text], palette[background]) >= TEXT_CONTRAST) return attribute;
    int best = attribute;
    int bestDistance = std::numeric_limits<int>::max();
    for (int b = 0; b < 8; ++b) {
        for (int t = 0; t < 16; ++t) {
            if (contrastRatio(palette[t], palette[b]) < TEXT_CONTRAST) continue;
            const int distance = squaredDistance(palette[t], palette[text]) +
                                 squaredDistance(palette[b], palette[background]);
            // Only a strictly smaller distance replaces the best, so on a tie the lower background
            // wins, then the lower text colour.
            if (distance < bestDistance) {
                bestDistance = distance;
                // Background 1 with text 15 gives 0x1F. Bit 7 is clear in a replacement, while the
                // early return keeps it as it was.
                best = b << 4 | t;
            }
        }
    }
    return static_cast<std::uint8_t>(best);
}

FocusRings focusRings(int inputBackground, std::span<const int> surroundings) {
    const auto& palette = console::CGA_PALETTE;
    constexpr int BLACK = 0;
    constexpr int WHITE = 15;
    const auto reaches = [&palette](int ring, int background) {
        return contrastRatio(palette[ring], palette[background & 7]) >= RING_CONTRAST;
    };
    for (const int colour : {WHITE, BLACK}) {
        if (reaches(colour, inputBackground) &&
            std::ranges::all_of(surroundings, [&](int b) { return reaches(colour, b); })) {
            return {colour, colour};
        }
    }
    // No single colour reaches everywhere, so two opposite rings are used. Either black or white
    // has a contrast above 4.5 with any given background, and inner takes the better one.
    const auto& back = palette[inputBackground & 7];
    const int inner =
        contrastRatio(palette[WHITE], back) >= contrastRatio(palette[BLACK], back) ? WHITE : BLACK;
    return {inner, inner == WHITE ? BLACK : WHITE};
}

}  // namespace kit
