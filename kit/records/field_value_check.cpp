/*
 * Checks the text typed into a field and turns it into the value to store, or into a message
 * saying why it is refused. checkValue leads: it decodes, trims, tests each character, composes
 * and applies letter case, measures the width, then hands the text to the reader for the field's
 * type and last to the field's pattern. Numbers travel as 64-bit integers, decimals in minor
 * units, and dates as YYYYMMDD, so limits compare as plain integers. holdsWords supplies the
 * description many refusals end with. The compiled patterns are the one state shared between
 * calls, guarded by a mutex.
 */
#include "kit/records/field_value_check.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <vector>

#include "forms/field_text.h"
#include "kit/records/field_names.h"
#include "kit/records/unicode_text.h"

namespace kit {

namespace {

constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max() / 10;

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view utf8) {
    return "\"" + std::string(utf8) + "\"";
}

// A character as a refusal shows it: in quotes, or by its code point when it would not show.
std::string shownCharacter(char32_t c) {
    if (excludedCategory(c) || isWhiteSpace(c)) {
        return c == ' ' ? "\" \"" : codePointName(c);
    }
    return quoted(utf8Of(std::u32string(1, c)));
}

std::string exampleDecimal(const forms::FieldTraits& traits) {
    std::string example = "25";
    if (traits.places > 0) {
        example += traits.decimalComma ? "," : ".";
        example += "5" + std::string(static_cast<std::size_t>(traits.places - 1), '0');
    }
    return example;
}

// Falls back to the ISO format when the field's format text does not parse. The second dereference
// needs no check because that literal is a valid format.
DateFormat formatOf(const forms::FieldTraits& traits) {
    if (auto format = dateFormatOf(forms::dateFormatOf(traits))) return *format;
    return *dateFormatOf("YYYY-MM-DD");
}

// Decimal limits are held in minor units, so 1050 with two places shows as 10.50. A limit of today
// is shown as the word, since its date changes from day to day.
std::string limitText(const forms::FieldTraits& traits, const forms::Limit& limit) {
    switch (traits.type) {
        case forms::FieldType::Decimal:
            return decimalText(limit.value, traits.places);
        case forms::FieldType::Date:
            return limit.today ? "today" : formattedDate(limit.value, formatOf(traits));
        default:
            return std::to_string(limit.value);
    }
}

// Starts with a blank so that it can follow a noun directly, as in "a whole number from 1 to 10";
// empty when the field has no limits.
std::string rangeWords(const forms::FieldTraits& traits) {
    if (traits.min && traits.max) {
        return " from " + limitText(traits, *traits.min) + " to " + limitText(traits, *traits.max);
    }
    if (traits.min) return " of at least " + limitText(traits, *traits.min);
    if (traits.max) return " of at most " + limitText(traits, *traits.max);
    return {};
}

// Characters a field of the type takes beyond those every field takes; nothing is "any".
bool takesCharacter(const forms::FieldTraits& traits, char32_t c) {
    switch (traits.type) {
        case forms::FieldType::Integer:
            return isDigit(c) || c == '-' || c == '+';
        case forms::FieldType::Decimal:
            return isDigit(c) || c == '-' || c == '+' || c == '.' ||
                   (traits.decimalComma && c == ',');
        case forms::FieldType::Date: {
            // These separators pass whatever the format, because dateValue also accepts digit
            // groups parted by other characters.
            if (isDigit(c) || c == '.' || c == '-' || c == '/' || c == ' ') return true;
            const DateFormat format = formatOf(traits);
            for (const std::string& separator : format.separators) {
                // The cast keeps just the low byte, so U+012E would look like a full stop; the
                // test for below 0x80 shuts such characters out.
                if (separator.find(static_cast<char>(c)) != std::string::npos && c < 0x80) {
                    return true;
                }
            }
            return false;
        }
        case forms::FieldType::Tel:
            return isDigit(c) || c == ' ' || c == '+' || c == '-' || c == '(' || c == ')' ||
                   c == '.' || c == '/';
        case forms::FieldType::Email:
            return !isWhiteSpace(c);
        default:
            return true;
    }
}

ValueCheck refused(std::string message) {
    return {{}, std::move(message)};
}

// The day, month and year digits of text written exactly as the format writes dates (two
// digits, two, four, and the separators between), in the format's order; empty when not.
std::vector<std::string> exactDateParts(std::string_view text, const DateFormat& format) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        if (part > 0) {
            const std::string& separator = format.separators[part - 1];
            if (text.substr(at, separator.size()) != separator) return {};
            at += separator.size();
        }
        const std::size_t width = format.order[part] == DatePart::Year ? 4 : 2;
        const std::string_view digits = text.substr(at, width);
        if (digits.size() != width || !std::all_of(digits.begin(), digits.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; })) {
            return {};
        }
        parts.emplace_back(digits);
        at += width;
    }
    // Leftover text after the third part makes the whole reading fail, so callers get three parts
    // or none.
    return at == text.size() ? parts : std::vector<std::string>{};
}

// The runs of digits of text, whatever parts them ("1.3.2000" gives 1, 3 and 2000).
std::vector<std::string> digitGroups(std::string_view text) {
    std::vector<std::string> groups;
    bool inGroup = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inGroup) groups.emplace_back();
            groups.back() += c;
            inGroup = true;
        } else {
            inGroup = false;
        }
    }
    return groups;
}

// The value in the field's format as a date, or why not.
ValueCheck dateValue(const forms::Field& field, const std::string& label, const std::string& text,
                     DateNumber now) {
    const forms::FieldTraits& traits = field.traits;
    const DateFormat format = formatOf(traits);
    // Three readings, strictest first: for DD.MM.YYYY, 01.02.1990 matches exactly, 01021990
    // matches without separators, and 1/2/1990 is split at its non-digits. The middle reading is
    // needed because digitGroups would see 01021990 as a single group.
    std::vector<std::string> groups = exactDateParts(text, format);
    DateFormat digitsOnly = format;  // "02011990" for DD.MM.YYYY
    digitsOnly.separators = {};
    if (groups.empty()) groups = exactDateParts(text, digitsOnly);
    if (groups.empty()) groups = digitGroups(text);
    const std::string shape =
        label + ": " + quoted(text) + " is not a date; it holds " + holdsWords(field);
    if (groups.size() != 3) return refused(shape);
    std::int64_t parts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto part = static_cast<std::size_t>(format.order[i]);
        // The year needs all four digits, so 1.2.90 is refused rather than given a century. The
        // bound on length also keeps stoll within its range.
        const std::size_t most = format.order[i] == DatePart::Year ? 4 : 2;
        if (groups[i].size() > most ||
            (format.order[i] == DatePart::Year && groups[i].size() != 4)) {
            return refused(shape);
        }
        // Stored by DatePart and not by position: for MM/DD/YYYY the first group goes to parts[1].
        parts[part] = std::stoll(groups[i]);
    }
    const std::int64_t day = parts[0];
    const std::int64_t month = parts[1];
    const std::int64_t year = parts[2];
    // Tested ahead of calendarDate for its own message, and because MONTHS and daysInMonth below
    // index by month - 1.
    if (month < 1 || month > 12) {
        return refused(label + ": " + quoted(text) + " is not a date: there is no month " +
                       std::to_string(month));
    }
    const std::optional<DateNumber> date = calendarDate(year, month, day);
    if (!date) {
        static constexpr const char* MONTHS[] = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
        return refused(label + ": " + quoted(text) + " is not a date: " + MONTHS[month - 1] + " " +
                       std::to_string(year) + " has " +
                       std::to_string(daysInMonth(year, static_cast<int>(month))) + " days");
    }
    // A limit of today takes its date from the caller's now, so one check uses one date
    // throughout.
    const auto limitDate = [&](const forms::Limit& limit) {
        return limit.today ? now : limit.value;
    };
    if (traits.min && *date < limitDate(*traits.min)) {
        return refused(label + ": " + formattedDate(*date, format) + " is before " +
                       formattedDate(limitDate(*traits.min), format) + ", the earliest it takes");
    }
    if (traits.max && *date > limitDate(*traits.max)) {
        return refused(label + ": " + formattedDate(*date, format) + " is after " +
                       formattedDate(limitDate(*traits.max), format) + ", the latest it takes");
    }
    // ISO form whatever the field's format: 29.02.2024 is returned as 2024-02-29.
    return {isoText(*date), std::nullopt};
}

// The number as its type stores it, within the limits, or why not.
ValueCheck numberValue(const forms::Field& field, const std::string& label,
                       const std::string& text) {
    const forms::FieldTraits& traits = field.traits;
    const bool decimal = traits.type == forms::FieldType::Decimal;
    // Number and limits share a unit: whole units for integers, minor units for decimals. With two
    // places 1.5 becomes 150 and is compared with a limit of 10.00 as 1000.
    const std::optional<std::int64_t> number =
        decimal ? minorUnitsOf(text, traits.places, traits.decimalComma) : integerOf(text);
    if (!number) {
        return refused(label + ": " + quoted(text) + " is not taken; it holds " +
                       holdsWords(field));
    }
    const auto shown = [&](std::int64_t value) {
        return decimal ? decimalText(value, traits.places) : std::to_string(value);
    };
    if (traits.min && *number < traits.min->value) {
        return refused(label + ": " + shown(*number) + " is less than " + shown(traits.min->value) +
                       ", the least it takes");
    }
    if (traits.max && *number > traits.max->value) {
        return refused(label + ": " + shown(*number) + " is more than " + shown(traits.max->value) +
                       ", the most it takes");
    }
    // Written anew from the number, so the stored form is uniform: +007 gives 7, and 1,5 in a
    // two-place field with a decimal comma gives 1.50.
    return {shown(*number), std::nullopt};
}

// The choice the text names: its value, the value it is without case, or the one choice
// whose value or text it begins.
ValueCheck choiceValue(const forms::Field& field, const std::string& label,
                       const std::string& text) {
    const std::vector<forms::Choice>& choices = field.traits.choices;
    // An exact match wins first, so values that differ just in case can each be chosen.
    for (const forms::Choice& choice : choices) {
        if (choice.value == text) return {choice.value, std::nullopt};
    }
    const std::string typed = caseFolded(text);
    // A full value without case goes before beginnings: with M and Married as choices, m means M.
    for (const forms::Choice& choice : choices) {
        if (caseFolded(choice.value) == typed) return {choice.value, std::nullopt};
    }
    std::vector<const forms::Choice*> begun;
    for (const forms::Choice& choice : choices) {
        if (caseFolded(choice.value).starts_with(typed) ||
            (!choice.text.empty() && caseFolded(choice.text).starts_with(typed))) {
            begun.push_back(&choice);
        }
    }
    if (begun.size() == 1) return {begun.front()->value, std::nullopt};
    if (begun.empty()) {
        return refused(label + ": " + quoted(text) + " is not taken; it holds " +
                       holdsWords(field));
    }
    std::string could;
    for (std::size_t i = 0; i < begun.size(); ++i) {
        if (i > 0) could += i + 1 == begun.size() ? " or " : ", ";
        could += begun[i]->value;
    }
    return refused(label + ": " + quoted(text) + " could be " + could + "; type more of it");
}

bool isEmailAddress(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 ||
        text.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view domain = text.substr(at + 1);
    const std::size_t dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.' &&
           domain.find("..") == std::string_view::npos;
}

// Counts digits and wants at least three; a + may stand just at the front. Other characters have
// already been screened by takesCharacter when checkValue calls this.
bool isTelephoneNumber(std::string_view text) {
    int digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+' && i > 0) return false;
        digits += text[i] >= '0' && text[i] <= '9';
    }
    return digits >= 3;
}

// The pattern compiled as the browser's pattern attribute reads it (ECMAScript), or nothing
// when it cannot be used. Each pattern is compiled once in the program's life, not at each
// check: a form's few patterns are kept (at most KEPT_PATTERNS, then the keeping starts over),
// shared by every thread that checks.
std::shared_ptr<const std::wregex> compiledPattern(const std::string& pattern) {
    constexpr std::size_t KEPT_PATTERNS = 256;
    static std::mutex keeping;
    static std::map<std::string, std::shared_ptr<const std::wregex>, std::less<>> kept;
    // Held while compiling as well, so two threads that need the same new pattern do not both
    // compile it.
    const std::lock_guard<std::mutex> held(keeping);
    if (const auto found = kept.find(pattern); found != kept.end()) return found->second;
    std::shared_ptr<const std::wregex> expression;
    if (const auto codePoints = codePointsOf(pattern)) {
        try {
            expression = std::make_shared<const std::wregex>(
                std::wstring(codePoints->begin(), codePoints->end()), std::regex::ECMAScript);
        } catch (const std::regex_error&) {
        }
    }
    // A thread still matching keeps its expression alive through its own shared_ptr. Clearing
    // comes before the insertion, so the new pattern stays.
    if (kept.size() >= KEPT_PATTERNS) kept.clear();
    // A pattern that failed to compile is kept as a null pointer, so it is not tried again at each
    // check.
    kept.emplace(pattern, expression);
    return expression;
}

// Whether the whole text matches the pattern, as a browser's pattern attribute matches;
// nothing when the pattern cannot be used.
std::optional<bool> matchesPattern(const std::string& pattern, std::u32string_view text) {
    const std::shared_ptr<const std::wregex> expression = compiledPattern(pattern);
    if (!expression) return std::nullopt;
    try {
        // regex_match wants the whole text to match, without ^ and $ in the pattern; it can throw
        // too, when a match becomes too complex.
        return std::regex_match(std::wstring(text.begin(), text.end()), *expression);
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
}

}  // namespace

// Describes what the field takes as a phrase to follow "it holds". For numbers, limits stand in
// for the example where there are any: "a whole number from 1 to 10", otherwise "a whole number,
// such as 42".
std::string holdsWords(const forms::Field& field) {
    const forms::FieldTraits& traits = field.traits;
    switch (traits.type) {
        case forms::FieldType::Integer:
            return "a whole number" +
                   (traits.min || traits.max ? rangeWords(traits) : ", such as 42");
        case forms::FieldType::Decimal:
            return "a number with " + std::to_string(traits.places) +
                   (traits.places == 1 ? " decimal" : " decimals") +
                   (traits.min || traits.max ? rangeWords(traits)
                                             : ", such as " + exampleDecimal(traits));
        case forms::FieldType::Date:
            return "a date as " + forms::dateFormatOf(traits) + ", such as " +
                   formattedDate(20241231, formatOf(traits));
        case forms::FieldType::Choice: {
            std::string words = "one of ";
            for (std::size_t i = 0; i < traits.choices.size(); ++i) {
                if (i > 0) words += ", ";
                words += traits.choices[i].value;
                if (!traits.choices[i].text.empty()) words += " (" + traits.choices[i].text + ")";
            }
            return words;
        }
        case forms::FieldType::Email:
            return "an e-mail address, such as ann@example.org";
        case forms::FieldType::Tel:
            return "a telephone number, such as +44 20 7946 0000";
        case forms::FieldType::Text:
            break;
    }
    // A field whose entry names no type keeps what its .DEF says: a number where it is numeric.
    if (field.numeric && !traits.typeGiven) return "a number, such as 1000.00";
    return "text";
}

std::string widthRefusal(const forms::Field& field, std::string_view utf8, std::size_t width,
                         int cells) {
    return labelText(field) + ": " + quoted(utf8) + " takes " + std::to_string(width) +
           " cells; the field has " + std::to_string(cells);
}

std::optional<std::string> characterRefusal(const forms::Field& field, char32_t character) {
    if (!excludedCategory(character) && takesCharacter(field.traits, character))
        return std::nullopt;
    std::string message = labelText(field) + ": " + shownCharacter(character);
    if (const auto category = excludedCategory(character)) {
        message += " (" + std::string(*category) + ")";
    }
    return message + " is not taken here; it holds " + holdsWords(field);
}

char32_t typedCharacter(const forms::Field& field, char32_t character) {
    switch (field.traits.letterCase) {
        case forms::LetterCase::Upper:
            return upperCase(character);
        case forms::LetterCase::Lower:
            return lowerCase(character);
        case forms::LetterCase::AsTyped:
            break;
    }
    return character;
}

ValueCheck checkValue(const forms::Field& field, std::string_view utf8, int cells, DateNumber now) {
    const std::string label = labelText(field);
    const std::optional<std::u32string> decoded = codePointsOf(utf8);
    if (!decoded) return refused(label + ": the text is not UTF-8");
    // Trimmed before the character tests, so blanks around a number are dropped and not refused.
    const std::u32string_view trimmed = trimmedWhiteSpace(*decoded);
    // An empty field skips type, limits and pattern; it is refused only when the field is
    // necessary.
    if (trimmed.empty()) {
        if (field.necessary) return refused(label + " must be filled in.");
        return {};
    }
    for (const char32_t c : trimmed) {
        if (auto refusal = characterRefusal(field, c)) return refused(std::move(*refusal));
    }
    // Composing first lets a letter and its separate accent count as one character for letter
    // case, width and pattern. The width is measured after both steps, on the text as the type
    // readers will see it.
    std::u32string text = *codePointsOf(nfc(utf8Of(trimmed)));
    for (char32_t& c : text) c = typedCharacter(field, c);
    const std::string typed = utf8Of(text);
    const std::size_t width = cellsOf(text);
    if (width > static_cast<std::size_t>(cells))
        return refused(widthRefusal(field, typed, width, cells));
    // E-mail, telephone and plain text values are stored as typed; the number, date and choice
    // readers replace this with their own form.
    ValueCheck checked{typed, std::nullopt};
    const forms::FieldTraits& traits = field.traits;
    switch (traits.type) {
        case forms::FieldType::Integer:
        case forms::FieldType::Decimal:
            checked = numberValue(field, label, typed);
            break;
        case forms::FieldType::Date:
            checked = dateValue(field, label, typed, now);
            break;
        case forms::FieldType::Choice:
            checked = choiceValue(field, label, typed);
            break;
        case forms::FieldType::Email:
            if (!isEmailAddress(typed)) {
                checked = refused(label + ": " + quoted(typed) + " is not taken; it holds " +
                                  holdsWords(field));
            }
            break;
        case forms::FieldType::Tel:
            if (!isTelephoneNumber(typed)) {
                checked = refused(label + ": " + quoted(typed) + " is not taken; it holds " +
                                  holdsWords(field));
            }
            break;
        case forms::FieldType::Text:
            // A field with no declared type but marked numeric must still hold a number, though
            // its text is stored as typed and not rewritten.
            if (field.numeric && !traits.typeGiven && !forms::isNumber(typed)) {
                checked = refused(label + ": " + quoted(typed) + " is not taken; it holds " +
                                  holdsWords(field));
            }
            break;
    }
    if (checked.refusal || traits.pattern.empty()) return checked;
    // The pattern sees the typed text and not the converted value: for a DD.MM.YYYY field it is
    // matched against 29.02.2024, though 2024-02-29 is stored.
    const std::optional<bool> matches = matchesPattern(traits.pattern, text);
    // A pattern that cannot be used refuses the value as a mismatch does.
    if (!matches || !*matches) {
        return refused(
            label + ": " + quoted(typed) + " is not taken; " +
            (traits.help.empty() ? "it must match the pattern " + traits.pattern : traits.help));
    }
    return checked;
}

namespace {

// The text in format from written in format to, or the text as it is.
std::string dateTextIn(const forms::Field& field, std::string_view text, const DateFormat& from,
                       const DateFormat& to) {
    if (field.traits.type != forms::FieldType::Date) return std::string(text);
    const std::vector<std::string> parts = exactDateParts(text, from);
    if (parts.empty()) return std::string(text);
    std::string byPart[3];
    // From DD.MM.YYYY to YYYY-MM-DD, 29.02.2024 fills byPart with 29, 02 and 2024 in DatePart
    // order, and reading it back in the order of to gives 2024-02-29.
    for (std::size_t i = 0; i < 3; ++i) byPart[static_cast<std::size_t>(from.order[i])] = parts[i];
    std::string written;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) written += to.separators[i - 1];
        written += byPart[static_cast<std::size_t>(to.order[i])];
    }
    return written;
}

}  // namespace

std::string isoDateText(const forms::Field& field, std::string_view text) {
    return dateTextIn(field, text, formatOf(field.traits), *dateFormatOf("YYYY-MM-DD"));
}

// Undoes isoDateText: 2024-02-29 becomes 29.02.2024 again for a DD.MM.YYYY field.
std::string fieldFormatDateText(const forms::Field& field, std::string_view text) {
    return dateTextIn(field, text, *dateFormatOf("YYYY-MM-DD"), formatOf(field.traits));
}

// Compiles with the same conversion and syntax as compiledPattern and throws the result away, so a
// pattern refused here is one that checkValue could not use either.
std::optional<std::string> patternProblem(std::string_view pattern) {
    const auto codePoints = codePointsOf(pattern);
    if (!codePoints) return "it is not UTF-8";
    try {
        const std::wregex expression(std::wstring(codePoints->begin(), codePoints->end()),
                                     std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// Takes one optional sign and then digits alone: +42 gives 42, while a lone -, an empty text or "4
// 2" gives nothing.
std::optional<std::int64_t> integerOf(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > MOST) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> minorUnitsOf(std::string_view text, int places, bool comma) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t separator = text.find('.');
    // A full stop is looked for first even with a decimal comma. In 1,234.5 the comma then stays
    // in whole and the text is refused, so thousands cannot be grouped.
    if (comma && separator == std::string_view::npos) separator = text.find(',');
    const std::string_view whole = text.substr(0, separator);
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view{} : text.substr(separator + 1);
    if ((whole.empty() && fraction.empty()) || fraction.size() > static_cast<std::size_t>(places)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto append = [&](char c) {
        if (c < '0' || c > '9' || value > MOST) return false;
        value = value * 10 + (c - '0');
        return true;
    };
    for (const char c : whole) {
        if (!append(c)) return std::nullopt;
    }
    // Missing places are filled with zeros: the fraction 5 with two places appends 5 and then 0.
    for (int i = 0; i < places; ++i) {
        const char c = static_cast<std::size_t>(i) < fraction.size()
                           ? fraction[static_cast<std::size_t>(i)]
                           : '0';
        if (!append(c)) return std::nullopt;
    }
    return negative ? -value : value;
}

std::string decimalText(std::int64_t minorUnits, int places) {
    const bool negative = minorUnits < 0;
    // Negating the lowest int64 would overflow, so one is added before the negation and given back
    // in unsigned arithmetic.
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(minorUnits + 1)) + 1
                                             : static_cast<std::uint64_t>(minorUnits);
    std::string digits = std::to_string(magnitude);
    // Pads so that a digit stands before the point: 5 with two places becomes 005 and then 0.05.
    if (digits.size() <= static_cast<std::size_t>(places)) {
        digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
    }
    if (places > 0) digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
    return (negative ? "-" : "") + digits;
}

}  // namespace kit
