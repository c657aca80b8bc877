// Random criteria, as typed into a field for Find, read and compiled to SQL and checked on a
// random value. Checked: reading never fails but in words; a criterion read binds one value
// for each "?" of its SQL and names no text of its own there; and any text, its special
// characters taken literally with a backslash, is an exact criterion that finds that text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kit/records/record_criteria.h"

namespace {

// The text with a backslash before each character a criterion reads specially.
std::string literally(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (std::string_view(",;.~=\\").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

// Input: a flag byte (bit 0 numeric, bit 1 ';' separates, bit 2 the identity), then the
// criterion, a NUL, and the value it is checked on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view criterion = rest.substr(0, nul);
    const std::string value(nul == std::string_view::npos ? std::string_view()
                                                          : rest.substr(nul + 1));
    const kit::CriterionField field{(flags & 1) != 0, (flags & 2) != 0 ? ';' : ','};
    const std::optional<std::size_t> place =
        (flags & 4) != 0 ? std::nullopt : std::optional<std::size_t>(0);

    kit::RecordQuery query;
    const kit::Failure failure = kit::addCriterion(query, place, field, criterion);
    FUZZ_CHECK(!failure || (!failure->empty() && query.criteria.empty()));
    const std::string columns[] = {"\"F\""};
    const kit::SqlCondition condition = kit::sqlCondition(query, columns, "rowid");
    FUZZ_CHECK(static_cast<std::size_t>(std::count(condition.sql.begin(), condition.sql.end(),
                                                   '?')) == condition.parameters.size());
    // Its only string constants are its own: the empty text and LIKE's escape.
    std::string constants = condition.sql;
    for (const std::string_view own : {std::string_view("''"), std::string_view("'\\'")}) {
        for (std::size_t at = constants.find(own); at != std::string::npos;
             at = constants.find(own)) {
            constants.erase(at, own.size());
        }
    }
    FUZZ_CHECK(constants.find('\'') == std::string::npos);
    (void)kit::queryHolds(query, 1, kit::Record{{value}});

    // Any text, taken literally, finds itself (but for trailing blanks, which values lack).
    const std::string stored = value.substr(0, value.find_last_not_of(' ') + 1);
    if (!stored.empty() && stored.find_first_not_of(' ') != std::string::npos) {
        kit::RecordQuery exact;
        FUZZ_CHECK(!kit::addCriterion(exact, 0, field, literally(stored)));
        FUZZ_CHECK(kit::queryHolds(exact, 1, kit::Record{{stored}}));
    }
    return 0;
}
