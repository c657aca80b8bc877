// Text made safe for the formats scrkit writes: JSON strings and CSV fields (the UTF-8
// glyphs of CP437 bytes are console::cp437ToUtf8).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// A JSON string literal of UTF-8 text, quotes included: quote and backslash escaped, code
// points below 20h and 7Fh as \u escapes.
std::string jsonString(std::string_view utf8);

// One CSV field (RFC 4180): quoted, inner quotes doubled, when it holds a comma, a quote, a
// carriage return or a line feed, or starts or ends with a blank; else as it is.
std::string csvField(std::string_view text);

// One CSV line (RFC 4180) of UTF-8 cells, each as csvField writes it, separated by commas and
// ended by CR LF. A line of one empty cell is "" (a line with nothing on it is no record to a
// CSV reader). The one CSV writer: records and field listings alike.
std::string csvLine(std::span<const std::string> cells);

}  // namespace kit
