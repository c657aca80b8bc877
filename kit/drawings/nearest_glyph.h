// The characters code page 437 lacks that a drawing may still show in a near form, as
// scrkit make --nearest draws them: heavy, rounded and dashed box drawing, quadrant and
// eighth blocks, typographic dashes and quotes.
#pragma once

#include <optional>
#include <string>

namespace kit {

// The character drawn for one without a code page 437 form: heavy and mixed box drawing as
// its light form, rounded corners as square ones, dashed lines as whole ones, a quadrant
// block as the half or full block it is nearest (ties to the full block, then the upper or
// lower half), a block of eighths as the half or full block it is nearest, dashes as '-',
// quotes as ' and ". Nothing for a character the table does not hold.
std::optional<char32_t> nearestDrawnCharacter(char32_t codePoint);

// "U+250F '┏' drawn as '┌'": the warning for a character drawn as its stand-in.
std::string drawnAsMessage(char32_t codePoint, char32_t standIn);

}  // namespace kit
