// The field definitions file: the designated fields as 90-byte records, no header.
#include <span>
#include <string>

#include "console/dos_names.h"
#include "console/failure_stop.h"
#include "designer/designer_state.h"
#include "designer/field_table.h"

namespace designer {

void saveDefinitions(const std::string& baseName) {
    const int fieldCount = state().fieldCount;
    if (fieldCount == 0) return;  // an earlier file stays exactly as it was

    const console::ResolvedName name =
        console::resolveDosName(baseName + ".DEF", console::FileUse::Record);
    if (name.failure != 0) console::stopWithFailure(name.failure);
    // The old file is replaced as a whole, so a failed save leaves it as it was.
    const int failure = forms::saveDefinitionsFile(
        name.path, std::span(fieldTable().data(), static_cast<std::size_t>(fieldCount)));
    if (failure != 0) console::stopWithFailure(failure);
}

}  // namespace designer
