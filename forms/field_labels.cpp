/*
 * Works out a distinct name for each field from the characters on the screen. labelFields first
 * visits the fields in screen order, asks textLabelOf for the text of each and falls back on the
 * name already made for the field to its left. A second pass, in the order of the vector, turns
 * these names into labels that differ from one another. Names are kept by vector index, which ties
 * the two orders together.
 */
#include "forms/field_labels.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

namespace forms {

namespace {

constexpr std::string_view TRAILING_PUNCTUATION = ":.=>[(";

std::uint8_t characterAt(const Screen& screen, int row, int col) {
    return screen[cellAt(row, col)];
}

// The byte 0 shows as a blank.
bool isBlank(std::uint8_t c) {
    return c == ' ' || c == 0;
}

bool isFrameGlyph(std::uint8_t c) {
    return c >= 176 && c <= 223;
}

// ASCII letters and digits, and the letters of code page 437 (accented Latin, Greek).
bool isLetterOrDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 128 && c <= 154) || (c >= 160 && c <= 165) || (c >= 224 && c <= 235);
}

// The last column of the nearest field left of col on the row, or 0.
int previousFieldEnd(const std::vector<Field>& fields, int row, int col) {
    // Stays 0 when no field lies to the left, which makes the caller start at column 1.
    int end = 0;
    for (const Field& other : fields) {
        const int otherEnd = other.col + other.length - 1;
        // The test on otherEnd also leaves out the field being labelled, which ends at or past its
        // own first column when its length is at least 1.
        if (other.row == row && otherEnd < col) end = std::max(end, otherEnd);
    }
    return end;
}

// The result points into the vector passed in; labelFields subtracts fields.data() from it to get
// an index, so it must not point to a copy.
const Field* nearestFieldLeft(const std::vector<Field>& fields, const Field& field) {
    const Field* nearest = nullptr;
    for (const Field& other : fields) {
        if (other.row == field.row && other.col < field.col &&
            (nearest == nullptr || other.col > nearest->col)) {
            nearest = &other;
        }
    }
    return nearest;
}

}  // namespace

std::string textLabelOf(const Screen& screen, const std::vector<Field>& fields,
                        const Field& field) {
    const int start = previousFieldEnd(fields, field.row, field.col) + 1;
    int last = field.col - 1;
    while (last >= start) {
        const std::uint8_t c = characterAt(screen, field.row, last);
        if (!isBlank(c) && TRAILING_PUNCTUATION.find(static_cast<char>(c)) == std::string::npos) {
            break;
        }
        --last;
    }
    // When the loop above found nothing, last is start - 1 and first equals start, so both loops
    // below are skipped and the label is empty.
    int first = last + 1;
    while (first > start) {
        const std::uint8_t c = characterAt(screen, field.row, first - 1);
        if (isFrameGlyph(c)) break;
        // One blank belongs to the label, two end it: in "Old text  New name" the scan stops with
        // first on the N. The test against start keeps the second look from reaching into the
        // field on the left.
        if (isBlank(c) && first - 1 > start && isBlank(characterAt(screen, field.row, first - 2))) {
            break;
        }
        --first;
    }
    std::string label;
    bool named = false;
    for (int col = first; col <= last; ++col) {
        const std::uint8_t c = characterAt(screen, field.row, col);
        // A single blank after a frame glyph or at start passes the two-blank test, so it is
        // dropped here.
        if (label.empty() && isBlank(c)) continue;
        label += static_cast<char>(isBlank(c) ? ' ' : c);
        named = named || isLetterOrDigit(c);
    }
    return named ? label : std::string();
}

void labelFields(const Screen& screen, std::vector<Field>& fields) {
    // Left to right within each row, so that a field without text finds its left
    // neighbour's label made; a "field N" is no label to take.
    std::vector<std::size_t> byPlace(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) byPlace[i] = i;
    std::sort(byPlace.begin(), byPlace.end(), [&fields](std::size_t a, std::size_t b) {
        const Field& x = fields[a];
        const Field& y = fields[b];
        return x.row != y.row ? x.row < y.row : x.col < y.col;
    });
    std::vector<std::string> named(fields.size());
    for (const std::size_t i : byPlace) {
        named[i] = textLabelOf(screen, fields, fields[i]);
        if (!named[i].empty()) continue;
        if (const Field* left = nearestFieldLeft(fields, fields[i])) {
            // The left neighbour sorts earlier, so its entry is settled, perhaps itself taken from
            // further left.
            named[i] = named[static_cast<std::size_t>(left - fields.data())];
        }
    }
    std::set<std::string> taken;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string base =
            named[i].empty() ? "field " + std::to_string(fields[i].number) : named[i];
        std::string label = base;
        // A numbered label can meet the same text on the screen, so each candidate is looked up
        // until one is free.
        for (int copy = 2; taken.count(label) != 0; ++copy) {
            label = base + " " + std::to_string(copy);
        }
        taken.insert(label);
        fields[i].label = label;
    }
}

}  // namespace forms
