/*
 * Draws each field's label on a blank screen image and, in the same pass, records a definition
 * with the row and column where that field was drawn. The two are then written as a pair of files,
 * so picture and definitions agree.
 */
#include "tests/support/labelled_form_files.h"

#include "tests/support/definition_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"

namespace testsupport {

void writeLabelledForm(const std::filesystem::path& directory, const std::string& name,
                       const std::vector<LabelledField>& fields) {
    std::string screen = filledScreen(' ', 0x17);
    std::vector<DefinitionSpec> definitions;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const LabelledField& field = fields[i];
        const int row = 2 + static_cast<int>(i);
        // The definition's column follows from this text, one byte per CP437 character: the label
        // "Name" gives 7 bytes, drawn in columns 3 to 9, so the field starts at column 10.
        const std::string text = field.label + " : ";
        putText(screen, row, 3, text + std::string(field.length, '_'), 0x1F);
        definitions.push_back({static_cast<std::int16_t>(row),
                               static_cast<std::int16_t>(3 + text.size()), field.length,
                               definitionFlag(field.numeric), definitionFlag(field.necessary),
                               field.defaultValue});
    }
    writeFileBytes(directory / (name + ".SCR"), imageFile(screen));
    writeFileBytes(directory / (name + ".DEF"), definitionBytes(definitions));
}

}  // namespace testsupport
