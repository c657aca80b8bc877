/*
 * Parts a file into its art and the SAUCE record in its last 128 bytes. splitSauce does the
 * reading at fixed offsets; sauceArt builds on it and asks sauceWidth and iceColours what the
 * fields mean. The content handed back is a view, so the caller's bytes must outlive it.
 */
#include "kit/drawings/sauce_record.h"

namespace kit {

namespace {

constexpr std::string_view RECORD_ID = "SAUCE00";
constexpr std::string_view COMMENT_ID = "COMNT";
constexpr std::size_t COMMENT_LINE_BYTES = 64;
constexpr int SCREEN_WIDTH = 80;

// The cast keeps bytes from 80h up from going negative where char is signed, which would spoil the
// OR in wordAt.
std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

// Low byte first: 84h 00h gives 132.
std::uint16_t wordAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(byteAt(bytes, at) | byteAt(bytes, at + 1) << 8);
}

}  // namespace

SauceSplit splitSauce(std::string_view file) {
    if (file.size() < SAUCE_RECORD_BYTES) return {file, std::nullopt};
    const std::size_t recordStart = file.size() - SAUCE_RECORD_BYTES;
    const std::string_view bytes = file.substr(recordStart);
    if (bytes.substr(0, RECORD_ID.size()) != RECORD_ID) return {file, std::nullopt};
    SauceRecord record;
    record.dataType = byteAt(bytes, 94);
    record.fileType = byteAt(bytes, 95);
    record.typeInfo1 = wordAt(bytes, 96);
    record.typeInfo2 = wordAt(bytes, 98);
    record.commentLines = byteAt(bytes, 104);
    record.flags = byteAt(bytes, 105);
    std::size_t contentEnd = recordStart;
    const std::size_t commentBytes = COMMENT_ID.size() + COMMENT_LINE_BYTES * record.commentLines;
    // Two comment lines make a block of 5 + 64 * 2 = 133 bytes. The size test comes first, so that
    // the subtraction cannot wrap below zero.
    if (record.commentLines > 0 && commentBytes <= recordStart &&
        file.substr(recordStart - commentBytes, COMMENT_ID.size()) == COMMENT_ID) {
        contentEnd = recordStart - commentBytes;
    }
    return {file.substr(0, contentEnd), record};
}

SauceArt sauceArt(std::string_view file) {
    const SauceSplit split = splitSauce(file);
    SauceArt art{split.content};
    if (split.record) {
        art.width = sauceWidth(*split.record).value_or(SCREEN_WIDTH);
        art.iceColours = iceColours(*split.record);
    }
    return art;
}

bool iceColours(const SauceRecord& record) {
    return (record.flags & 0x01) != 0;
}

std::optional<int> sauceWidth(const SauceRecord& record) {
    int width = 0;
    if (record.dataType == SAUCE_CHARACTER_DATA) {
        width = record.typeInfo1;
    } else if (record.dataType == SAUCE_BINARY_TEXT) {
        // One byte holds half the width, so 40 gives 80.
        width = 2 * record.fileType;
    } else {
        return std::nullopt;
    }
    return width == 0 ? SCREEN_WIDTH : width;
}

}  // namespace kit
