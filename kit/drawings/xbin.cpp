/*
 * Turns an XBin image held in memory into a drawing, or into a refusal that names the reason. One
 * ByteReader walks the bytes front to back: the header, then the palette and font, which are
 * passed over, then each row, unpacked or copied into character and attribute pairs and drawn on a
 * canvas. Reads past the end give zeros and set ranOut instead of failing, so that flag has to be
 * looked at before a row's pairs are used.
 */
#include "kit/drawings/xbin.h"

#include <string>
#include <vector>

#include "kit/drawings/drawing_canvas.h"

namespace kit {

namespace {

constexpr std::string_view XBIN_ID = "XBIN\x1a";
constexpr std::size_t HEADER_BYTES = 11;
constexpr std::size_t PALETTE_BYTES = 48;
constexpr std::uint8_t HAS_PALETTE = 0x01;
constexpr std::uint8_t HAS_FONT = 0x02;
constexpr std::uint8_t COMPRESSED = 0x04;
constexpr std::uint8_t NON_BLINK = 0x08;
constexpr std::uint8_t FONT_512 = 0x10;

// The compression of a run, bits 6 and 7 of its first byte.
constexpr int RUN_RAW = 0;
constexpr int RUN_SAME_CHARACTER = 1;
constexpr int RUN_SAME_ATTRIBUTE = 2;
constexpr int RUN_SAME_BOTH = 3;

// A reading position in the file that knows when it runs out.
struct ByteReader {
    std::string_view bytes;
    std::size_t at = 0;
    bool ranOut = false;

    std::uint8_t next() {
        if (at >= bytes.size()) {
            ranOut = true;
            return 0;
        }
        return static_cast<std::uint8_t>(bytes[at++]);
    }
    // A 16-bit number, low byte first.
    int word() {
        // Read in a statement of its own, because the operands of | have no fixed order and the
        // high byte could be taken first.
        const int low = next();
        return low | next() << 8;
    }
    void skip(std::size_t count) {
        // at never passes bytes.size(), so this subtraction cannot wrap, as at + count could for a
        // huge count.
        if (count > bytes.size() - at) ranOut = true;
        at = ranOut ? bytes.size() : at + count;
    }
};

// The cells of one compressed row as character, attribute pairs; false when a run passes
// the row's end.
bool decompressRow(ByteReader& reader, int width, std::string& cells) {
    int filled = 0;
    while (filled < width && !reader.ranOut) {
        const std::uint8_t lead = reader.next();
        const int kind = lead >> 6;
        const int count = (lead & 0x3F) + 1;
        // A run may not carry over into the next row: with 64 cells filled, a run of 17 makes 81
        // and is refused in a row of 80.
        if (filled + count > width) return false;
        const std::uint8_t character =
            kind == RUN_SAME_CHARACTER || kind == RUN_SAME_BOTH ? reader.next() : 0;
        const std::uint8_t attribute =
            kind == RUN_SAME_ATTRIBUTE || kind == RUN_SAME_BOTH ? reader.next() : 0;
        // What the run repeats was read once above; the rest is read here cell by cell, character
        // before attribute. Past the end the pairs are zeros, at most until this run is over.
        for (int i = 0; i < count; ++i) {
            cells += static_cast<char>(kind == RUN_RAW || kind == RUN_SAME_ATTRIBUTE ? reader.next()
                                                                                     : character);
            cells += static_cast<char>(kind == RUN_RAW || kind == RUN_SAME_CHARACTER ? reader.next()
                                                                                     : attribute);
        }
        filled += count;
    }
    // Also true when the bytes ran out, with cells perhaps short of the width; readXBin tells that
    // by ranOut.
    return true;
}

}  // namespace

DrawingRead readXBin(std::string_view file, std::string_view fileName,
                     const DrawingOptions& options) {
    // The size is tested so that the header reads below cannot run out: 5 bytes of id, 2 of width,
    // 2 of height, 1 of font height and 1 of flags make 11.
    if (file.size() < HEADER_BYTES || file.substr(0, XBIN_ID.size()) != XBIN_ID) {
        return refusedDrawing(fileName, "not an XBin file (no XBIN header)");
    }
    ByteReader reader{file, XBIN_ID.size()};
    const int width = reader.word();
    const int height = reader.word();
    const std::uint8_t fontHeight = reader.next();
    const std::uint8_t flags = reader.next();
    if (width != console::SCREEN_COLS) return refusedDrawing(fileName, wrongWidthMessage(width));
    std::vector<std::string> warnings;
    const std::string name(fileName);
    if (flags & HAS_PALETTE) {
        reader.skip(PALETTE_BYTES);
        warnings.push_back(name + ": its own palette is not kept");
    }
    if (flags & HAS_FONT) {
        // A font height of 16 passes over 16 * 256 = 4096 bytes. A font cut short is noticed at
        // the ranOut check in row 1.
        reader.skip(static_cast<std::size_t>(fontHeight) * (flags & FONT_512 ? 512 : 256));
        warnings.push_back(name + ": its own font is not kept");
    }
    Canvas canvas = blankCanvas(PenColours{});
    const bool ice = (flags & NON_BLINK) != 0;
    for (int row = 1; row <= height; ++row) {
        std::string cells;
        if (flags & COMPRESSED) {
            if (!decompressRow(reader, width, cells)) {
                return refusedDrawing(
                    fileName, "a compressed run passes the end of row " + std::to_string(row));
            }
        } else {
            for (int i = 0; i < 2 * width; ++i) cells += static_cast<char>(reader.next());
        }
        if (reader.ranOut) {
            return refusedDrawing(fileName, "the image data ends in row " + std::to_string(row) +
                                                " of " + std::to_string(height));
        }
        for (int col = 1; col <= width; ++col) {
            drawCell(canvas, row, col, static_cast<std::uint8_t>(cells[2 * (col - 1)]),
                     attributeColours(static_cast<std::uint8_t>(cells[2 * col - 1]), ice));
        }
    }
    return finishDrawing(canvas, fileName, options, std::move(warnings));
}

}  // namespace kit
