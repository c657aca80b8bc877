// Query by example: the criteria typed into a form's fields to find records, read once and
// then either compiled into one SQL condition with bound parameters or checked on records
// read back. A criterion is one of
//
//     42           the exact value (trailing blanks removed)
//     309,507      one of a list of values (";" separates them in a field whose decimal
//                  separator is the comma)
//     10..50       a number from 10 to 50 (numeric fields and the identity); "..50", "10.."
//     ~mül         holds the part, blind to case for all of Unicode
//     =            empty
//
// and "\" before "," ";" "." "~" "=" or "\" takes that character literally. The criteria of
// several fields all hold; an empty criterion is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "kit/records/record.h"

namespace kit {

// What reading a criterion needs to know of its field.
struct CriterionField {
    bool numeric = false;      // a range compares numbers
    char listSeparator = ',';  // ';' where the field's decimal separator is the comma
    // The field of a field table, whose rules read its criteria: a date (an exact value or
    // the ends of a range) in its format or ISO 8601, compared as ISO 8601; a decimal's
    // values compared as numbers ("25.5" finds 25.50). None for a form without one.
    const forms::Field* typed = nullptr;
};

enum class CriterionKind : std::uint8_t { Exact, List, Range, Part, Empty };

// One field's criterion, read.
struct Criterion {
    std::optional<std::size_t> field;  // the value's place in the record; none: the identity
    CriterionKind kind = CriterionKind::Exact;
    std::vector<std::string> values;               // Exact: the one value; List: each ("" for "=")
    std::optional<double> low, high;               // Range: its ends, either may be open
    std::optional<std::string> lowDate, highDate;  // Range of dates: its ends, ISO 8601
    std::string part;                              // Part: case-folded
};

// Criteria that all hold; none finds every record.
struct RecordQuery {
    std::vector<Criterion> criteria;
};

// Reads the criterion typed for the field at place (none: the identity, a number). Nothing
// is added to query for an empty text. Why not, to follow the field's name: "\"1..x\": the
// ends of a range are numbers".
[[nodiscard]] Failure addCriterion(RecordQuery& query, std::optional<std::size_t> place,
                                   const CriterionField& field, std::string_view text);

// Whether the record with that identity meets every criterion.
bool queryHolds(const RecordQuery& query, std::int64_t identity, const Record& record);

// A value bound to a statement: text, or a number.
struct SqlValue {
    std::string text;
    std::optional<double> number;
};

// The SQL of a query's condition: "1" for none, else the criteria joined by AND, each value
// a "?" whose value is the next of parameters.
struct SqlCondition {
    std::string sql;
    std::vector<SqlValue> parameters;
};

// The names of the SQL functions a connection must have for the conditions: the case fold
// of a text and the number a numeric field's text holds (NULL when it holds none).
inline constexpr std::string_view SQL_FOLD_FUNCTION = "scrkit_fold";
inline constexpr std::string_view SQL_NUMBER_FUNCTION = "scrkit_number";

// The condition of query: columns holds each value's column as SQL names it (quoted), in
// record order; identity the identity's column ("rowid", "\"id\"").
SqlCondition sqlCondition(const RecordQuery& query, std::span<const std::string> columns,
                          std::string_view identity);

// The number a numeric field's text holds (as the form's numeric fields take it), or none.
std::optional<double> numberIn(std::string_view text);

// The place of the form's field that name names: its label as it is, or blind to ASCII case,
// or the label as a name ("amount_paid" for "Amount paid"); none for "id" (the identity)
// when no field is named so. False when no field is named so. On a form with a field table
// the place is that of the value (a column: joined parts are one) whose name or first
// field's label it is.
bool findField(const forms::Form& form, std::string_view name, std::optional<std::size_t>& place);

// The form's field's rules for its criteria.
CriterionField criterionField(const forms::Form& form, std::optional<std::size_t> place);

}  // namespace kit
