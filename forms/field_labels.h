// The label of each field: the text on the screen that names it (field_labels.cpp).
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"

namespace forms {

// The text left of a field's first cell that names it: on its row, back to the end of the
// nearest field to its left (or the row's start); blanks and ": . = > [ (" at its right end
// removed; back to the first run of two or more blanks or a box, shade or block glyph
// (176 to 223). Empty when that holds no letter or digit.
std::string textLabelOf(const Screen& screen, const std::vector<Field>& fields, const Field& field);

// Sets the label of every field (fields inside the screen): its text label; without one, the
// label of the nearest field to its left on the row; without that, "field N". The second
// field of a label becomes "Phone 2", the third "Phone 3", in field order.
void labelFields(const Screen& screen, std::vector<Field>& fields);

}  // namespace forms
