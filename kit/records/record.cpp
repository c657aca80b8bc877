/*
 * Builds the Unicode side of a form and its records: one output entry for each input entry, in the
 * same order, so that an index into the one is an index into the other.
 */
#include "kit/records/record.h"

#include "console/ascii.h"
#include "console/cp437.h"

namespace kit {

std::vector<std::string> fieldLabels(const forms::Form& form) {
    std::vector<std::string> labels;
    labels.reserve(form.fields.size());
    for (const forms::Field& field : form.fields) {
        labels.push_back(console::cp437ToUtf8(field.label));
    }
    return labels;
}

Record recordOfUtf8(const std::vector<std::string>& texts) {
    Record record;
    record.values.reserve(texts.size());
    for (const std::string& text : texts)
        record.values.push_back(console::withoutTrailingBlanks(text));
    return record;
}

Record recordOfCp437(const std::vector<std::string>& texts) {
    Record record;
    record.values.reserve(texts.size());
    for (const std::string& text : texts) {
        // Blanks are cut while the text is still CP437; text already in UTF-8 must not come
        // through here, or its non-ASCII bytes would be converted a second time.
        record.values.push_back(console::cp437ToUtf8(console::withoutTrailingBlanks(text)));
    }
    return record;
}

}  // namespace kit
