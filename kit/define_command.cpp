/*
 * Writes a form's field definitions from a CSV or JSON table, alone or as a pair with the form's
 * field table. The command loads the form, settles the output path and only then reads the table,
 * which is parsed twice from the same bytes: once for the definition records and once for the keys
 * of the field table. Records and described entries are then matched by index, which holds because
 * a table with problems is refused before that. The files are written last, after the checks made
 * here, so a problem found on the way leaves them as they were.
 */
#include "kit/define_command.h"

#include <optional>
#include <string>
#include <vector>

#include "console/file_pair_replace.h"
#include "console/terminal_mode.h"
#include "forms/definitions_check.h"
#include "forms/field_labels.h"
#include "forms/field_record.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/definitions_table.h"
#include "kit/field_listing.h"
#include "kit/field_table.h"
#include "kit/file_bytes.h"
#include "kit/form_loader.h"
#include "kit/form_output.h"

namespace kit {

namespace {

// A table of more than this is surely not one of at most 20 fields.
constexpr std::size_t TABLE_LIMIT = std::size_t{1} << 20;

constexpr CommandHelp HELP = {
    .operands = "FORM [TABLE]",
    .about =
        "Writes FORM.DEF, replacing it as a whole as kovrix does, from a table in the formats\n"
        "'scrkit fields --csv' and 'scrkit fields --json' print: JSON (an array of objects)\n"
        "when its first byte that is not blank is [, else CSV with a header line. TABLE - or\n"
        "none is standard input. Columns (or keys) by name: row, col and length are needed;\n"
        "numeric and necessary (true/false, yes/no or 1/0, in any case) are false when left\n"
        "out; default is UTF-8 text, each character one with a code page 437 form, at most 80.\n"
        "n and label are read and left: a label is always read off the screen. The fields\n"
        "keep the table's order. FORM.SCR must exist.\n"
        "\n"
        "Every problem is listed ('fields.csv: line 4: length 0', the header being line 1;\n"
        "'record N:' for JSON), with the rules of scrkit check, and then nothing is written.\n"
        "An empty table is refused: remove FORM.DEF to have no fields. Nothing is printed\n"
        "when the file is written.\n"
        "\n"
        "A table with keys of the field table (name, help, type, min, max, places,\n"
        "decimal_comma, format, choices, pattern, case, join, autoskip; see scrkit(1))\n"
        "writes FORM.DEF and FORM.fields.json together, both or neither, with each numeric\n"
        "flag set by the field's type where one is given, and keeps the labels; a table\n"
        "without them leaves FORM.fields.json as it is. choices come only from JSON. JSON\n"
        "nested more than 32 levels, or with a key twice in one object, is refused.\n",
};

// The records with the fields the table describes: each numeric flag set by its type where a
// type is given, every problem of the entries and of the fields together reported.
std::optional<std::vector<forms::Field>> describedFields(const FormRead& form,
                                                         DefinitionsTable& table,
                                                         const FieldTable& described,
                                                         const std::string& tableName) {
    std::vector<std::string> problems;
    std::vector<std::string> places;
    // Entry i describes record i: the table had no problems when this is called, so no entry was
    // dropped from the records. The loops stop at the shorter of the two lists.
    for (std::size_t i = 0; i < described.entries.size() && i < table.records.size(); ++i) {
        const FieldTableEntry& entry = described.entries[i];
        problems.insert(problems.end(), entry.problems.begin(), entry.problems.end());
        places.push_back(entry.place);
        // Without a type, the record keeps the flag read from its numeric column.
        if (!entry.traits.typeGiven) continue;
        const bool numeric = entry.traits.type == forms::FieldType::Integer ||
                             entry.traits.type == forms::FieldType::Decimal;
        // The type wins over the column: an Integer field with numeric given as "no" still gets
        // FLAG_YES, and a field of a type other than Integer or Decimal gets FLAG_NO even where
        // the column says "yes".
        table.records[i].numericFlag = numeric ? forms::FLAG_YES : forms::FLAG_NO;
    }
    // Built only after the loop above, so that the fields come from the records with their final
    // numeric flags. Labels and traits are then added before the fields are checked as a set.
    std::vector<forms::Field> fields = forms::fieldsOf(table.records);
    forms::labelFields(form.form.screen, fields);
    for (std::size_t i = 0; i < fields.size() && i < described.entries.size(); ++i) {
        fields[i].traits = described.entries[i].traits;
    }
    for (std::string& problem : fieldSetProblems(fields, places, tableName)) {
        problems.push_back(std::move(problem));
    }
    // Problems of single entries and of the whole set are gathered first and reported in one run,
    // so a user can correct them together.
    if (!problems.empty()) {
        for (const std::string& problem : problems) reportError(problem);
        return std::nullopt;
    }
    return fields;
}

// Writes FORM.DEF and FORM.fields.json together, both or neither.
int defineWithFieldTable(const FormRead& form, const FormOutputFile& definitions,
                         DefinitionsTable& table, const FieldTable& described,
                         const std::string& tableName) {
    // The second output path is settled before the fields are checked, so a failure here is
    // reported alone.
    const FormOutputFile fieldTable =
        formOutputFile(fieldTableFileName(form.form.baseName), console::FileUse::Write);
    if (!fieldTable.failure.empty()) {
        reportError(fieldTable.failure);
        return EXIT_BAD_DATA;
    }
    // The numeric flags in table.records are changed by this call, so the content of FORM.DEF must
    // be made from them after it, not before.
    const auto fields = describedFields(form, table, described, tableName);
    if (!fields) return EXIT_BAD_DATA;
    for (const std::string& warning : table.warnings) reportError(warning);
    // Both contents are complete in memory before either file is touched.
    const std::string records = forms::definitionsContent(table.records);
    const std::string json = fieldsJson(*fields, true);
    // Set before the replacement starts, as it is before the single file is written in
    // defineCommand.
    console::handleEndingSignals({}, -1);
    const console::PairReplace written =
        console::replaceFilePair({definitions.path, records, console::FileUse::Record},
                                 {fieldTable.path, json, console::FileUse::Write});
    if (written.failure == 0) return EXIT_OK;
    // failedFile counts from 1 in the order of the arguments above: 1 is FORM.DEF, and anything
    // else is taken as the field table.
    reportError(
        failureLine((written.failedFile == 1 ? definitions : fieldTable).shown, written.failure));
    // The one outcome with a second message: the pair is no longer consistent, as FORM.DEF has the
    // new fields without the field table that belongs to them.
    if (written.outcome == console::PairOutcome::FirstLeftNew) {
        reportError(definitions.shown + ": could not be put back; it holds the new fields");
    }
    return EXIT_BAD_DATA;
}

}  // namespace

// Each step returns its own exit status on failure, so a later step can rely on the earlier ones.
// Warnings are held back until the table is accepted; when it is refused for its problems, only
// those are shown.
int defineCommand(int argc, char** argv) {
    bool asCsv = false;
    bool json = false;
    const Option options[] = {
        flag("--csv", asCsv, "read TABLE as CSV"),
        flag("--json", json, "read TABLE as JSON (not with --csv)"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    // Set when reading the command line already settled the exit status; the operands are not to
    // be used then.
    if (line.finished) return *line.finished;
    if (json && asCsv) return usageError(line.name, "--json and --csv exclude each other");

    const FormRead form = readForm(line.operands[0], false);
    if (!form.failure.empty()) {
        reportError(form.failure);
        return EXIT_BAD_DATA;
    }
    // Settled before the table is read, so that a failure here is reported without first waiting
    // for standard input. The name comes from the loaded form's base name, not from the operand as
    // typed.
    const FormOutputFile definitions =
        formOutputFile(form.form.baseName + ".DEF", console::FileUse::Record);
    if (!definitions.failure.empty()) {
        reportError(definitions.failure);
        return EXIT_BAD_DATA;
    }
    const InputBytes input =
        readInput(line.operands.size() > 1 ? line.operands[1] : "-", TABLE_LIMIT);
    if (!input.failure.empty()) {
        reportError(input.failure);
        return EXIT_BAD_DATA;
    }
    // The two flags cannot both be set here, so the order of the tests does not matter.
    const TableFormat format = asCsv  ? TableFormat::Csv
                               : json ? TableFormat::Json
                                      : TableFormat::Guess;
    DefinitionsTable table =
        readDefinitionsTable(input.bytes, input.name, definitions.shown, format);
    // Must come before the field table is used: with a problem, an entry may have no record, and
    // the indexes of records and entries would no longer agree.
    if (!table.problems.empty()) {
        for (const std::string& problem : table.problems) reportError(problem);
        return EXIT_BAD_DATA;
    }
    // The same bytes are read again, now for the field table's keys. The byte order mark is
    // removed here because readDefinitionsTable removes it only from its own view, and the format
    // goes through tableFormatOf so that a guess is made by the same rule in both readings.
    const FieldTable described = readFieldTable(
        withoutByteOrderMark(input.bytes), input.name,
        tableFormatOf(input.bytes, format) == TableFormat::Json, FieldTableUse::DefineTable);
    // No field table keys: only FORM.DEF is written, and FORM.fields.json is not opened here at
    // all.
    if (!described.describesFields) {
        for (const std::string& warning : table.warnings) reportError(warning);
        // A signal that ends the program while the file is written removes its temporary file.
        console::handleEndingSignals({}, -1);
        if (const int failure = forms::saveDefinitionsFile(definitions.path, table.records);
            failure != 0) {
            reportError(failureLine(definitions.shown, failure));
            return EXIT_BAD_DATA;
        }
        return EXIT_OK;
    }
    return defineWithFieldTable(form, definitions, table, described, input.name);
    return EXIT_OK;
}

}  // namespace kit
