// The fields of a field definitions file (.DEF) as the tests write and read them. The reading
// is the tests' own, independent of the production decoders on purpose: an oracle that what
// the programs write or show is checked against, not a copy to be kept in step with them.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One field: where it is, how long, its two properties and its default value.
struct FieldTraits {
    int row = 0, col = 0, length = 0;
    bool numeric = false, necessary = false;
    std::string defaultValue;
};

// The .DEF of the fields, one 90-byte record each.
std::string definitionsFile(const std::vector<FieldTraits>& fields);

// The fields a .DEF holds, default values without their trailing blanks; a part record at
// the end is left out.
std::vector<FieldTraits> fieldsOf(const std::string& definitions);

}  // namespace testsupport
