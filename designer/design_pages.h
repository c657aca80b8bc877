// The display pages the designer works on, and the argument that leaves a setting as it is.
#pragma once

#include <optional>

namespace designer {

inline constexpr int DESIGN_PAGE = 0;   // the design screen, the loaded image with its fields
inline constexpr int WORKING_PAGE = 1;  // the copy on which a field's length is highlighted
inline constexpr int BOX_PAGE = 2;      // where the message, text and question boxes are drawn
inline constexpr int STILL_PAGE = 3;    // a still copy shown while a prompt box is drawn

// An argument of a console operation that keeps its setting (setPages(KEEP, 1, 1)).
inline constexpr std::nullopt_t KEEP = std::nullopt;

}  // namespace designer
