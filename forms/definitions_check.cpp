/*
 * Checks the content of a field definitions file and turns its records into fields for use.
 * checkDefinitions looks at the file's size, decodes the records and then examines each one alone
 * and against those before it. Findings go to two lists: problems for sizes, positions and flags,
 * warnings for default values that do not suit their field. Default values are stripped of
 * trailing padding before they are judged or handed on. fieldsOf converts records without checking
 * them, so a caller that needs valid positions must look at the problems first.
 */
#include "forms/definitions_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "console/cp437.h"
#include "console/text_screen.h"
#include "forms/field_text.h"

namespace forms {

namespace {

// The default value without the blanks (and zero bytes, which show as blanks) at its end.
std::string trimmedDefault(const FieldRecord& record) {
    std::string value(record.defaultValue.begin(), record.defaultValue.end());
    // The length 2 is given because the set contains a zero byte, at which a plain literal would
    // end. A value of only blanks and zeros finds no other byte and becomes empty.
    const std::size_t end = value.find_last_not_of(std::string_view(" \0", 2));
    value.erase(end == std::string::npos ? 0 : end + 1);
    return value;
}

// The last column is column + length - 1: length 5 fits at column 76, ending at 80, but not at 77.
bool insideScreen(const FieldRecord& r) {
    return r.row >= 1 && r.row <= console::WINDOW_ROWS && r.column >= 1 &&
           r.column <= console::SCREEN_COLS && r.length >= 1 &&
           r.column + r.length - 1 <= console::SCREEN_COLS;
}

// The problems of one record on its own.
void checkDefinition(const FieldRecord& r, const std::string& prefix,
                     std::vector<std::string>& problems) {
    if (r.row < 1 || r.row > console::WINDOW_ROWS) {
        problems.push_back(prefix + "row " + std::to_string(r.row));
    }
    if (r.column < 1 || r.column > console::SCREEN_COLS) {
        problems.push_back(prefix + "column " + std::to_string(r.column));
    }
    if (r.length < 1) {
        problems.push_back(prefix + "length " + std::to_string(r.length));
    } else if (r.column >= 1 && r.column + r.length - 1 > console::SCREEN_COLS) {
        problems.push_back(prefix + "runs past column 80 (column " + std::to_string(r.column) +
                           ", length " + std::to_string(r.length) + ")");
    }
    if (r.numericFlag != FLAG_NO && r.numericFlag != FLAG_YES) {
        problems.push_back(prefix + "numeric flag " + std::to_string(r.numericFlag));
    }
    if (r.necessaryFlag != FLAG_NO && r.necessaryFlag != FLAG_YES) {
        problems.push_back(prefix + "necessary flag " + std::to_string(r.necessaryFlag));
    }
}

// Two fields of one row need a free cell between them, as the designer keeps.
void checkAgainstEarlier(const std::vector<FieldRecord>& records, std::size_t i,
                         const std::string& prefix, std::vector<std::string>& problems) {
    const FieldRecord& r = records[i];
    // A record outside the screen has no usable range of columns and is already reported by
    // checkDefinition, so it is not compared.
    if (!insideScreen(r)) return;
    // Looking only at earlier records reports each pair once, under the later one.
    for (std::size_t j = 0; j < i; ++j) {
        const FieldRecord& other = records[j];
        if (!insideScreen(other) || other.row != r.row) continue;
        const int first = r.column;
        const int last = r.column + r.length - 1;
        const int otherFirst = other.column;
        const int otherLast = other.column + other.length - 1;
        const std::string earlier = "record " + std::to_string(j + 1);
        // A field at column 10 with length 5 covers 10 to 14. On the same row, one starting at 14
        // overlaps it, one at 15 touches it and one at 16 is accepted.
        if (first <= otherLast && otherFirst <= last) {
            problems.push_back(prefix + "overlaps " + earlier);
        } else if (first == otherLast + 1 || otherFirst == last + 1) {
            problems.push_back(prefix + "touches " + earlier);
        }
    }
}

}  // namespace

DefinitionsCheck checkDefinitions(std::string_view content, std::string_view fileName,
                                  std::optional<std::uintmax_t> fileSize) {
    DefinitionsCheck check;
    const std::string file = std::string(fileName) + ": ";
    const std::size_t recordBytes = FIELD_RECORD_BYTES;
    // A size passed by the caller takes precedence over the length of the content, so the size
    // checks can describe a file of which only a part was handed in. The records still come from
    // the content.
    const std::uintmax_t size = fileSize.value_or(content.size());
    if (size == 0) check.problems.push_back(file + "empty");
    // 200 bytes leave 20 over after two records and are reported.
    if (size % recordBytes != 0) {
        check.problems.push_back(file + "size " + std::to_string(size) +
                                 " bytes, not a whole number of 90-byte records");
    }
    // The division ignores an incomplete last record, so the count is of whole records: 1890 bytes
    // make 21.
    if (size / recordBytes > static_cast<std::uintmax_t>(MAX_FIELDS)) {
        check.problems.push_back(file + std::to_string(size / recordBytes) +
                                 " records, more than 20");
    }
    check.records = decodeDefinitions(content);
    const std::size_t count = check.records.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string prefix = file + "record " + std::to_string(i + 1) + ": ";
        const FieldRecord& r = check.records[i];
        checkDefinition(r, prefix, check.problems);
        checkAgainstEarlier(check.records, i, prefix, check.problems);
        const std::string value = trimmedDefault(r);
        const std::size_t defaultLength = value.size();
        // A length below 1 is already a problem and would turn into a huge number in the cast.
        if (r.length >= 1 && defaultLength > static_cast<std::size_t>(r.length)) {
            check.warnings.push_back(
                prefix + "warning: default value of " + std::to_string(defaultLength) +
                " characters is longer than the field (" + std::to_string(r.length) + ")");
        }
        const DefaultFault fault = defaultFault(value, r.numericFlag == FLAG_YES);
        if (fault.kind != DefaultFault::NONE) {
            check.warnings.push_back(prefix + "warning: " + defaultFaultText(fault, value));
        }
    }
    return check;
}

// An empty default suits either kind of field. A numeric field is judged only as a number, so a
// control code in it is reported as NOT_A_NUMBER; for a text field the first unsuitable byte
// decides.
DefaultFault defaultFault(std::string_view value, bool numeric) {
    if (value.empty()) return {};
    if (numeric) {
        return isNumber(value) ? DefaultFault{} : DefaultFault{DefaultFault::NOT_A_NUMBER};
    }
    for (const char byte : value) {
        if (!isTextByte(byte)) return {DefaultFault::CONTROL_CODE, byte};
    }
    return {};
}

std::string defaultFaultText(const DefaultFault& fault, std::string_view value) {
    switch (fault.kind) {
        case DefaultFault::NOT_A_NUMBER:
            return "default value \"" + console::cp437ToUtf8(value) +
                   "\" of a numeric field is not a number";
        case DefaultFault::CONTROL_CODE: {
            char code[8];
            // Without the cast a byte of 80h or more could be negative as a char and print as
            // eight digits. Code 1Bh prints as "1Bh".
            std::snprintf(code, sizeof code, "%02Xh", static_cast<unsigned char>(fault.code));
            return std::string("default value holds the control code ") + code +
                   ", which the field does not take";
        }
        case DefaultFault::NONE:
            break;
    }
    return {};
}

std::vector<Field> fieldsOf(const std::vector<FieldRecord>& records) {
    std::vector<Field> fields;
    fields.reserve(records.size());
    for (const FieldRecord& r : records) {
        Field field;
        // Numbers start at 1 and follow the order of the records, matching the record numbers in
        // the check's messages.
        field.number = static_cast<int>(fields.size()) + 1;
        field.row = r.row;
        field.col = r.column;
        field.length = r.length;
        // Any flag value other than FLAG_YES reads as no.
        field.numeric = r.numericFlag == FLAG_YES;
        field.necessary = r.necessaryFlag == FLAG_YES;
        field.defaultValue = trimmedDefault(r);
        fields.push_back(field);
    }
    return fields;
}

}  // namespace forms
