// A form of fields known only by their labels, for tests of what records are written as.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"

namespace testsupport {

// A form with one field per label (CP437), in that order.
inline forms::Form formWithLabels(const std::vector<std::string>& labels) {
    forms::Form form;
    for (const std::string& label : labels) {
        forms::Field field;
        field.label = label;
        form.fields.push_back(field);
    }
    return form;
}

}  // namespace testsupport
