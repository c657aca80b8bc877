// NAME.SCR and NAME.DEF of a test form: one field a row, each after its label, so that the
// labels scrkit finds are the ones given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// One field of a test form: its label (CP437) on the screen, then " : " and the field.
struct LabelledField {
    std::string label;
    std::int16_t length = 12;
    bool numeric = false;
    bool necessary = false;
    std::string defaultValue;
};

// Writes NAME.SCR and NAME.DEF in directory: one field a row from row 2, each after its label.
void writeLabelledForm(const std::filesystem::path& directory, const std::string& name,
                       const std::vector<LabelledField>& fields);

}  // namespace testsupport
