#include "kit/records/record.h"

#include "console/cp437.h"

namespace kit {

std::string withoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view{}
                                                      : text.substr(0, last + 1));
}

Record recordOfUtf8(const std::vector<std::string>& texts) {
    Record record;
    record.values.reserve(texts.size());
    for (const std::string& text : texts) record.values.push_back(withoutTrailingBlanks(text));
    return record;
}

Record recordOfCp437(const std::vector<std::string>& texts) {
    Record record;
    record.values.reserve(texts.size());
    for (const std::string& text : texts) {
        record.values.push_back(console::cp437ToUtf8(withoutTrailingBlanks(text)));
    }
    return record;
}

}  // namespace kit
