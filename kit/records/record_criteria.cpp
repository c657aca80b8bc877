/*
 * Parses the search text typed for a field into a criterion, and evaluates a query of such
 * criteria either on a record in memory or as an SQL condition with parameters. findField turns a
 * name into a place, criterionField tells how that place is read, and addCriterion uses both to
 * parse the text and append to the query. queryHolds and sqlCondition then join the criteria with
 * AND. A criterion without a place is about the record's identity. What a criterion kind means is
 * written twice, in criterionHolds and in sqlOf, so a change to one concerns the other.
 */
#include "kit/records/record_criteria.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "console/ascii.h"
#include "console/cp437.h"
#include "forms/field_text.h"
#include "kit/cli/diagnostics.h"
#include "kit/records/case_fold.h"
#include "kit/records/field_value_check.h"
#include "kit/records/typed_record.h"

namespace kit {

namespace {

// The characters a backslash takes literally.
constexpr std::string_view ESCAPABLE = ",;.~=\\";

// A character of a criterion and whether a backslash made it literal.
struct Mark {
    char c;
    bool literal;
};

std::vector<Mark> marksOf(std::string_view text) {
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or at the very end, is kept as an ordinary one:
        // "a\,b" gives three marks with the comma literal, "a\b" three marks with none literal.
        if (text[i] == '\\' && i + 1 < text.size() &&
            ESCAPABLE.find(text[i + 1]) != std::string_view::npos) {
            marks.push_back({text[++i], true});
        } else {
            marks.push_back({text[i], false});
        }
    }
    return marks;
}

// The literal flags are lost here, so operators must be looked for in the marks before the text is
// taken.
std::string textOf(std::span<const Mark> marks) {
    std::string text;
    for (const Mark& mark : marks) text += mark.c;
    return text;
}

bool isSpecial(const Mark& mark, char c) {
    return !mark.literal && mark.c == c;
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return console::withoutTrailingBlanks(text.substr(first));
}

// Where the first ".." no backslash made literal starts, or npos.
std::size_t rangeDots(std::span<const Mark> marks) {
    // Written as i + 1 < size because size - 1 would wrap around on empty input. In "1...5" the
    // first pair is taken, which leaves ".5" as the upper end.
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        if (isSpecial(marks[i], '.') && isSpecial(marks[i + 1], '.')) return i;
    }
    return std::string_view::npos;
}

// Expects dots to come from rangeDots on the same marks, so that dots + 2 is within them. A
// failure can leave the criterion half filled; addCriterion then drops it.
Failure readRange(std::span<const Mark> marks, std::size_t dots, bool numeric, bool comma,
                  Criterion& criterion) {
    const std::string shown = quotedName(textOf(marks));
    if (!numeric) {
        return shown + ": a range (lo..hi) is for a numeric field; \\. takes a dot literally";
    }
    const std::string low = trimmed(textOf(marks.subspan(0, dots)));
    const std::string high = trimmed(textOf(marks.subspan(dots + 2)));
    if (low.empty() && high.empty()) return shown + ": a range needs one end at least";
    // Where the comma is the decimal separator (";" then parts a list) it is taken as ".".
    const auto number = [comma](std::string end) {
        // Done on each end after the split: "1,5..2,5" gives 1.5 and 2.5.
        if (comma) std::replace(end.begin(), end.end(), ',', '.');
        return numberIn(end);
    };
    if (!low.empty()) criterion.low = number(low);
    if (!high.empty()) criterion.high = number(high);
    // An end that was typed but did not parse is an error; an end left out stays unset and leaves
    // that side open, so "100.." sets low alone.
    if ((!low.empty() && !criterion.low) || (!high.empty() && !criterion.high)) {
        return shown + ": the ends of a range are numbers";
    }
    criterion.kind = CriterionKind::Range;
    return std::nullopt;
}

// A date a criterion of a date field names, in the field's format or ISO 8601, as ISO 8601;
// nothing when it names none. The field's limits do not bound what is looked for.
std::optional<std::string> isoDateIn(const forms::Field& field, const std::string& text) {
    if (const std::optional<DateNumber> iso = isoDateOf(text)) return isoText(*iso);
    // checkValue would refuse a date outside the field's limits, so it gets a copy with these
    // removed; the form's own field stays as it is.
    forms::Field unbounded = field;
    unbounded.necessary = false;
    unbounded.traits.min.reset();
    unbounded.traits.max.reset();
    unbounded.traits.pattern.clear();
    const ValueCheck checked = checkValue(unbounded, text, INT32_MAX, 0);
    if (checked.refusal || checked.value.empty()) return std::nullopt;
    return checked.value;
}

// The ends are kept as ISO 8601 text, whose fixed-width year, month and day make plain string
// comparison follow the calendar; criterionHolds and sqlOf both depend on this.
Failure readDateRange(std::span<const Mark> marks, std::size_t dots, const forms::Field& field,
                      Criterion& criterion) {
    const std::string shown = quotedName(textOf(marks));
    const std::string low = trimmed(textOf(marks.subspan(0, dots)));
    const std::string high = trimmed(textOf(marks.subspan(dots + 2)));
    if (low.empty() && high.empty()) return shown + ": a range needs one end at least";
    if (!low.empty()) criterion.lowDate = isoDateIn(field, low);
    if (!high.empty()) criterion.highDate = isoDateIn(field, high);
    if ((!low.empty() && !criterion.lowDate) || (!high.empty() && !criterion.highDate)) {
        return shown + ": the ends of a range are dates as " + forms::dateFormatOf(field.traits) +
               " or YYYY-MM-DD";
    }
    criterion.kind = CriterionKind::Range;
    return std::nullopt;
}

// The values of an exact or list criterion as a typed field stores them, so that they
// compare as its values: a decimal with its places ("25.5" is "25.50"), a date as ISO 8601.
// A value that is not one of the type stays as typed (and finds nothing).
void storedValues(const forms::Field& field, Criterion& criterion) {
    for (std::string& value : criterion.values) {
        // An empty value is a list's "=" or an element with nothing in it; it must stay empty to
        // match a field without a value.
        if (value.empty()) continue;
        if (field.traits.type == forms::FieldType::Decimal) {
            if (const auto minor =
                    minorUnitsOf(value, field.traits.places, field.traits.decimalComma)) {
                value = decimalText(*minor, field.traits.places);
            }
        } else if (field.traits.type == forms::FieldType::Date) {
            if (auto iso = isoDateIn(field, value)) value = std::move(*iso);
        }
    }
}

Failure readList(std::span<const Mark> marks, char separator, Criterion& criterion) {
    criterion.kind = CriterionKind::List;
    std::size_t start = 0;
    // Runs one past the last mark so that the end closes the last element as a separator would.
    // "A,=,B" gives "A", "" and "B"; "A,B," gives a third, empty value.
    for (std::size_t i = 0; i <= marks.size(); ++i) {
        if (i < marks.size() && !isSpecial(marks[i], separator)) continue;
        const std::span<const Mark> element = marks.subspan(start, i - start);
        // addCriterion tests for a separator before it tests for a range, so "1..3,7" arrives here
        // and is refused rather than read as a range with a bad end.
        if (rangeDots(element) != std::string_view::npos) {
            return quotedName(textOf(marks)) + ": a list holds values, not ranges";
        }
        const bool empty = element.size() == 1 && isSpecial(element[0], '=');
        criterion.values.push_back(empty ? std::string() : trimmed(textOf(element)));
        start = i + 1;
    }
    return std::nullopt;
}

bool hasSeparator(std::span<const Mark> marks, char separator) {
    return std::any_of(marks.begin(), marks.end(),
                       [separator](const Mark& mark) { return isSpecial(mark, separator); });
}

// The label as a name: ASCII letters and digits in small letters, each run of anything else
// one "_", none at the ends ("Date of birth 2" gives "date_of_birth_2").
std::string labelAsName(std::string_view label) {
    std::string name;
    bool gap = false;
    for (const char c : label) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || (c >= '0' && c <= '9')) {
            // The "_" is written only when a further letter or digit follows, which is what keeps
            // it off both ends.
            if (gap && !name.empty()) name += '_';
            // Setting bit 0x20 makes an ASCII capital small ('D' 0x44 becomes 'd' 0x64) and leaves
            // a small letter unchanged.
            name += static_cast<char>(letter ? (c | 0x20) : c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

// Null when the criterion has no field or its index lies past the values; the caller then compares
// the identity, as sqlCondition does with its column. The pointer is into the record and lives no
// longer than it.
const std::string* valueAt(const Criterion& criterion, const Record& record) {
    if (!criterion.field || *criterion.field >= record.values.size()) return nullptr;
    return &record.values[*criterion.field];
}

bool criterionHolds(const Criterion& criterion, std::int64_t identity, const Record& record) {
    const std::string* const stored = valueAt(criterion, record);
    const std::string value = stored != nullptr ? *stored : std::to_string(identity);
    switch (criterion.kind) {
        case CriterionKind::Exact:
            // Relies on addCriterion having stored a value for an exact criterion.
            return value == criterion.values[0];
        case CriterionKind::List:
            return std::find(criterion.values.begin(), criterion.values.end(), value) !=
                   criterion.values.end();
        case CriterionKind::Range: {
            if (criterion.lowDate || criterion.highDate) {
                // Without the isoDateOf test an empty value would sort below any upper end and
                // match a range such as "..2024-12-31".
                return isoDateOf(value) && (!criterion.lowDate || value >= *criterion.lowDate) &&
                       (!criterion.highDate || value <= *criterion.highDate);
            }
            // Stored text that is no number gives nothing and lies in no range. The identity skips
            // the parsing and is compared as a double.
            const std::optional<double> number =
                stored != nullptr ? numberIn(value) : static_cast<double>(identity);
            return number && (!criterion.low || *number >= *criterion.low) &&
                   (!criterion.high || *number <= *criterion.high);
        }
        case CriterionKind::Part:
            // The part was folded when the criterion was made, so only the value needs folding
            // here.
            return foldedCase(value).find(criterion.part) != std::string::npos;
        case CriterionKind::Empty:
            return value.empty();
    }
    return false;
}

// A part as a LIKE pattern with "\" as its escape: "%" and "_" literal.
std::string likePattern(std::string_view part) {
    std::string pattern = "%";
    for (const char c : part) {
        // A searched "50%" becomes "%50\%%": only the outer two signs are wildcards.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// The values go into parameters, pushed in the order of their question marks, which the binding
// depends on. The column is put into the SQL as given, so it must already be fit to stand there.
std::string sqlOf(const Criterion& criterion, const std::string& column,
                  std::vector<SqlValue>& parameters) {
    switch (criterion.kind) {
        case CriterionKind::Exact:
            parameters.push_back({criterion.values[0], {}});
            return column + " = ?";
        case CriterionKind::List: {
            std::string sql = column + " IN (";
            bool empty = false;
            for (std::size_t i = 0; i < criterion.values.size(); ++i) {
                sql += i == 0 ? "?" : ", ?";
                parameters.push_back({criterion.values[i], {}});
                empty = empty || criterion.values[i].empty();
            }
            sql += ")";
            // IN does not match NULL, so a list with an empty value asks for it separately. The
            // parentheses keep the OR from breaking up the ANDs that sqlCondition puts around it.
            return empty ? "(" + sql + " OR " + column + " IS NULL)" : sql;
        }
        case CriterionKind::Range: {
            if (criterion.lowDate || criterion.highDate) {
                // Both ends may come from one criterion, so each adds its own AND to this first
                // condition.
                std::string sql = column + " IS NOT NULL";
                if (criterion.lowDate) {
                    sql += " AND " + column + " >= ?";
                    parameters.push_back({*criterion.lowDate, {}});
                }
                if (criterion.highDate) {
                    sql += " AND " + column + " <= ?";
                    parameters.push_back({*criterion.highDate, {}});
                }
                return "(" + sql + ")";
            }
            // A field's column goes through the number function so that it compares by value and
            // not as text; the identity column is compared directly.
            const std::string number =
                criterion.field ? std::string(SQL_NUMBER_FUNCTION) + "(" + column + ")" : column;
            std::string sql;
            if (criterion.low) {
                sql = number + " >= ?";
                parameters.push_back({{}, criterion.low});
            }
            if (criterion.high) {
                sql += (sql.empty() ? "" : " AND ") + number + " <= ?";
                parameters.push_back({{}, criterion.high});
            }
            // At least one end is set, since readRange refuses a range with neither; otherwise
            // this would give an empty pair of parentheses.
            return "(" + sql + ")";
        }
        case CriterionKind::Part:
            // Pattern and column are both folded, as in criterionHolds, so upper and lower case
            // match alike.
            parameters.push_back({likePattern(criterion.part), {}});
            return std::string(SQL_FOLD_FUNCTION) + "(" + column + ") LIKE ? ESCAPE '\\'";
        case CriterionKind::Empty:
            return "(" + column + " IS NULL OR " + column + " = '')";
    }
    // False for a kind the switch does not handle, as criterionHolds answers.
    return "0";
}

}  // namespace

// The order of the tests is the grammar: a leading "~" makes all that follows plain text,
// separators and dots included; then come a lone "=", a list, a range, and last an exact value.
// Blank text sets no condition and is no failure. The query is changed only when the whole text
// was understood.
Failure addCriterion(RecordQuery& query, std::optional<std::size_t> place,
                     const CriterionField& field, std::string_view text) {
    const std::vector<Mark> marks = marksOf(text);
    if (trimmed(textOf(marks)).empty() &&
        std::none_of(marks.begin(), marks.end(), [](const Mark& m) { return m.literal; })) {
        return std::nullopt;
    }
    Criterion criterion;
    criterion.field = place;
    // The identity counts as a number, so it takes ranges though no field describes it.
    const bool numeric = field.numeric || !place;
    const std::size_t dots = rangeDots(marks);
    Failure failure;
    if (!marks.empty() && isSpecial(marks[0], '~')) {
        criterion.kind = CriterionKind::Part;
        // The part is not trimmed: "~ an" looks for a blank followed by "an".
        criterion.part = foldedCase(textOf(std::span(marks).subspan(1)));
        if (criterion.part.empty()) return std::nullopt;  // every text holds no part
    } else if (marks.size() == 1 && isSpecial(marks[0], '=')) {
        criterion.kind = CriterionKind::Empty;
    } else if (hasSeparator(marks, field.listSeparator)) {
        failure = readList(marks, field.listSeparator, criterion);
    } else if (dots != std::string_view::npos && field.typed != nullptr &&
               field.typed->traits.type == forms::FieldType::Date) {
        failure = readDateRange(marks, dots, *field.typed, criterion);
    } else if (dots != std::string_view::npos) {
        failure = readRange(marks, dots, numeric, field.listSeparator == ';', criterion);
    } else {
        // Only trailing blanks go, as they do from a record's values; leading ones count in the
        // comparison.
        criterion.values.push_back(console::withoutTrailingBlanks(textOf(marks)));
    }
    if (field.typed != nullptr) storedValues(*field.typed, criterion);
    // Exact and list values must be whole numbers for the identity; a range has had its ends
    // parsed already.
    if (!failure && !place && criterion.kind != CriterionKind::Range) {
        for (std::string& value : criterion.values) {
            std::int64_t number = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            // Both tests are needed: the error catches text without a number and one too large for
            // 64 bits, the end catches leftovers as in "12a".
            if (error != std::errc() || end != value.data() + value.size()) {
                failure = quotedName(text) + ": the identity is a whole number";
            }
            value = std::to_string(number);  // as the identity is compared: "007" is 7
        }
        // A part or an empty criterion has no values, which is how these two are recognised and
        // refused for the identity.
        if (criterion.values.empty())
            failure = quotedName(text) + ": the identity is a number, a list or a range of numbers";
    }
    if (failure) return failure;
    query.criteria.push_back(std::move(criterion));
    return std::nullopt;
}

// A query without criteria holds for every record, the counterpart of the "1" in sqlCondition.
bool queryHolds(const RecordQuery& query, std::int64_t identity, const Record& record) {
    return std::all_of(query.criteria.begin(), query.criteria.end(),
                       [&](const Criterion& c) { return criterionHolds(c, identity, record); });
}

// The columns must be in the order of the places findField gives, since a criterion's place
// indexes them directly.
SqlCondition sqlCondition(const RecordQuery& query, std::span<const std::string> columns,
                          std::string_view identity) {
    SqlCondition condition;
    for (const Criterion& criterion : query.criteria) {
        const std::string column = criterion.field && *criterion.field < columns.size()
                                       ? columns[*criterion.field]
                                       : std::string(identity);
        condition.sql +=
            (condition.sql.empty() ? "" : " AND ") + sqlOf(criterion, column, condition.parameters);
    }
    // A condition that is always true, so the result can follow a WHERE even when nothing was
    // asked for.
    if (condition.sql.empty()) condition.sql = "1";
    return condition;
}

std::optional<double> numberIn(std::string_view text) {
    if (!forms::isNumber(text)) return std::nullopt;
    // from_chars does not accept a leading "+", so it is taken off first. A number outside the
    // range of a double gives nothing.
    if (text.starts_with('+')) text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Sets place to a column index for a typed form and to a field index otherwise. True with place
// empty means the identity; false means the name is unknown.
bool findField(const forms::Form& form, std::string_view name, std::optional<std::size_t>& place) {
    const std::vector<RecordColumn> columns =
        form.typed ? recordColumns(form) : std::vector<RecordColumn>{};
    const auto search = [&](auto matches) {
        if (form.typed) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // The column's own name is compared exactly whatever the pass, so it is already
                // settled in the first one.
                if (columns[c].name == name ||
                    matches(console::cp437ToUtf8(form.fields[columns[c].field].label))) {
                    place = c;
                    return true;
                }
            }
            return false;
        }
        for (std::size_t i = 0; i < form.fields.size(); ++i) {
            if (matches(console::cp437ToUtf8(form.fields[i].label))) {
                place = i;
                return true;
            }
        }
        return false;
    };
    // Each pass covers the whole form before a looser one starts, so a later field with exactly
    // this label wins over an earlier one that differs only in case.
    if (search([&](const std::string& label) { return label == name; })) return true;
    if (search([&](const std::string& label) {
            return console::equalIgnoringAsciiCase(label, name);
        })) {
        return true;
    }
    // Only the label is rewritten, not the name: "credit_limit" finds "Credit limit",
    // "Credit_Limit" does not in this pass.
    if (search([&](const std::string& label) { return labelAsName(label) == name; })) return true;
    place.reset();
    // Tried last, so a field labelled "ID" hides the identity.
    return console::equalIgnoringAsciiCase(name, "id");
}

// Expects a place that findField gave for the same form. The typed pointer goes into the form,
// which must outlive the result.
CriterionField criterionField(const forms::Form& form, std::optional<std::size_t> place) {
    CriterionField field;
    if (form.typed && place) {
        const std::vector<RecordColumn> columns = recordColumns(form);
        if (*place >= columns.size()) return field;
        field.typed = &form.fields[columns[*place].field];
        const forms::FieldType type = field.typed->traits.type;
        field.numeric = type == forms::FieldType::Integer || type == forms::FieldType::Decimal;
        // With a decimal comma "1,5" is one number; were the comma still the separator, it would
        // be read as a list of 1 and 5.
        if (type == forms::FieldType::Decimal && field.typed->traits.decimalComma) {
            field.listSeparator = ';';
        }
        return field;
    }
    // Without a place the defaults are returned, and addCriterion treats the identity as numeric
    // by itself.
    if (place && *place < form.fields.size()) field.numeric = form.fields[*place].numeric;
    return field;
}

}  // namespace kit
