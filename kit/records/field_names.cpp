/*
 * Turns labels and field-table entries into the names fields go by. namesFromLabels takes each
 * field's labelText, reduces it to an identifier through folded and identifierOf, and then adds a
 * numeric suffix until the name is neither reserved nor used by an earlier field. Those
 * comparisons ignore ASCII case, so two names that differ just in case count as the same.
 */
#include "kit/records/field_names.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "console/ascii.h"
#include "console/cp437.h"
#include "kit/records/record.h"

namespace kit {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The label without accents and in small letters, as far as utf8proc decomposes it
// ("Größe" gives "grosse"); characters without an ASCII form stay as they are.
std::string folded(std::string_view utf8) {
    utf8proc_uint8_t* out = nullptr;
    const auto options =
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_COMPOSE |
                                       UTF8PROC_STRIPMARK | UTF8PROC_CASEFOLD);
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     static_cast<utf8proc_ssize_t>(utf8.size()), &out, options);
    // Owned before the length is checked, so both returns free whatever was allocated.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    if (length < 0) return std::string(utf8);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

// The identifier a label gives before names are made unique; empty without a Latin letter.
std::string identifierOf(std::string_view label) {
    std::string name;
    bool letter = false;
    for (const char c : folded(label)) {
        if (console::isAsciiLetter(c) || isAsciiDigit(c)) {
            letter = letter || console::isAsciiLetter(c);
            name += console::lowerAscii(c);
        } else if (!name.empty() && name.back() != '_') {
            // One _ stands for a whole run of other bytes, including the several bytes of one
            // non-ASCII character; none is put at the front.
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    // A label such as "12" has no letter and ends here. Returning also means that name is not
    // empty when front() is read below.
    if (!letter) return {};
    if (isAsciiDigit(name.front())) name.insert(0, "_");
    return name;
}

}  // namespace

std::string labelText(const forms::Field& field) {
    return field.traits.label.empty() ? console::cp437ToUtf8(field.label) : field.traits.label;
}

std::string recordName(const forms::Field& field) {
    return field.traits.name.empty() ? labelText(field) : field.traits.name;
}

bool isFieldName(std::string_view name) {
    // The empty test comes first because front() needs a character.
    if (name.empty() || isAsciiDigit(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return console::isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
    });
}

bool isReservedName(std::string_view name) {
    return console::equalIgnoringAsciiCase(name, "id") ||
           console::equalIgnoringAsciiCase(name, "entered_at") ||
           console::equalIgnoringAsciiCase(name, SUBMISSION_TOKEN_NAME);
}

std::vector<std::string> namesFromLabels(const std::vector<forms::Field>& fields) {
    std::vector<std::string> names;
    const auto taken = [&](const std::string& name) {
        return isReservedName(name) ||
               std::any_of(names.begin(), names.end(), [&](const std::string& other) {
                   return console::equalIgnoringAsciiCase(other, name);
               });
    };
    for (const forms::Field& field : fields) {
        std::string base = identifierOf(labelText(field));
        if (base.empty()) base = "field_" + std::to_string(field.number);
        std::string name = base;
        // The suffix goes on base and not on the last try: the labels Name, Name 2, Name give
        // name, name_2, name_3. A label ID meets a reserved name and gives id_2.
        for (int suffix = 2; taken(name); ++suffix) name = base + "_" + std::to_string(suffix);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace kit
