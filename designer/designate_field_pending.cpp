#include "designer/field_table.h"

namespace designer {

// Stands in for field designation until it is built; remove this file when it lands.
void designateField() {}

}  // namespace designer
