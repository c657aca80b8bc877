/*
 * Builds a forms::Form from a form's name: the screen image first, then the field definitions
 * beside it, then the field table, each read only when the step before left no failure and no
 * problem. readForm collects the outcome in a FormRead and reports nothing itself. loadSoundForm
 * turns that into a form or a report on failure, and loadFormToKeyInto also turns away a form
 * without fields.
 */
#include "kit/form_loader.h"

#include <sys/stat.h>

#include "console/dos_names.h"
#include "console/failure_stop.h"
#include "console/path_parts.h"
#include "forms/definitions_check.h"
#include "forms/field_labels.h"
#include "kit/cli/diagnostics.h"
#include "kit/field_table.h"
#include "kit/file_bytes.h"
#include "kit/form_names.h"
#include "kit/screen_image.h"

namespace kit {

namespace {

// A .DEF of more than this is surely not one; it is read that far for its problems.
constexpr std::size_t DEFINITIONS_READ_LIMIT = 1 << 20;

// Reads the .DEF beside the image into the form's fields; a missing one leaves none.
void readDefinitions(FormRead& read) {
    const std::string name = fieldFileName(read.form.baseName);
    const console::OpenedFile file = console::openForReading(name, FORM_NAME_RULES);
    // No path: the name itself found no file (an open refused later is a failure).
    if (file.failure == console::FILE_NOT_FOUND && file.path.empty()) return;
    const std::string shown = shownFileName(name, file.path);
    if (file.failure != 0) {
        read.failure = failureLine(shown, file.failure);
        return;
    }
    // The lines give the size of the whole file, also when only its start is read.
    struct stat info {};
    // Asked before readAndClose, which uses up the descriptor. When fstat fails the check gets no
    // size.
    const std::optional<std::uintmax_t> fileSize =
        ::fstat(file.fd, &info) == 0 ? std::optional<std::uintmax_t>(info.st_size) : std::nullopt;
    const FileBytes content = readAndClose(file.fd, DEFINITIONS_READ_LIMIT);
    if (content.failure != 0) {
        read.failure = failureLine(shown, content.failure);
        return;
    }
    forms::DefinitionsCheck check = forms::checkDefinitions(content.bytes, shown, fileSize);
    read.problems = std::move(check.problems);
    read.warnings = std::move(check.warnings);
    // With problems the fields stay empty, and readForm does not go on to the field table.
    if (!read.problems.empty()) return;
    read.form.fields = forms::fieldsOf(check.records);
    forms::labelFields(read.form.screen, read.form.fields);
}

// Reads the field table beside the image, when there is one, into the fields it describes.
void readFieldTableFile(FormRead& read, const std::string& definitionsShown) {
    const std::string name = fieldTableFileName(read.form.baseName);
    const console::OpenedFile file = console::openForReading(name, FORM_NAME_RULES);
    if (file.failure == console::FILE_NOT_FOUND && file.path.empty()) return;
    const std::string shown = shownFileName(name, file.path);
    if (file.failure != 0) {
        read.failure = failureLine(shown, file.failure);
        return;
    }
    const FileBytes content = readAndClose(file.fd, DEFINITIONS_READ_LIMIT);
    if (content.failure != 0) {
        read.failure = failureLine(shown, content.failure);
        return;
    }
    // Having the file is enough to make the form typed, whatever its lines hold; without one,
    // typed keeps its default.
    read.form.typed = true;
    const FieldTable table = readFieldTable(content.bytes, shown, true, FieldTableUse::FormFile);
    FieldTableMatch match = applyFieldTable(read.form.fields, table, shown, definitionsShown);
    // Assigning loses nothing, as readForm comes here only while problems is empty. Warnings are
    // appended because readDefinitions may have left some.
    read.problems = std::move(match.problems);
    read.warnings.insert(read.warnings.end(), match.warnings.begin(), match.warnings.end());
}

}  // namespace

// The directory part stays as given and the last part is spelled as found: DATA\order.def found at
// data/ORDER.DEF shows as DATA\ORDER.DEF. An empty path shows the name unchanged.
std::string shownFileName(std::string_view name, std::string_view path) {
    if (path.empty()) return std::string(name);
    return std::string(name.substr(0, console::dosLastPartStart(name))) +
           std::string(console::pathLastPart(path));
}

FormRead readForm(std::string_view name, bool withFields) {
    FormRead read;
    read.form.name = std::string(name);
    read.form.baseName = console::baseNameOf(name);
    const std::string imageName = imageFileName(read.form.baseName);
    const ImageRead image = readScreenImage(imageName);
    read.form.screen = image.screen;
    read.imageFile = shownFileName(imageName, image.path);
    if (image.failure != 0) {
        read.failure = failureLine(read.imageFile, image.failure);
        return read;
    }
    if (!withFields) return read;
    readDefinitions(read);
    if (read.failure.empty() && read.problems.empty()) {
        // The definitions' found path stays inside readDefinitions, so the table's messages get
        // their name as built from the base name.
        readFieldTableFile(read, shownFileName(fieldFileName(read.form.baseName), {}));
    }
    return read;
}

std::optional<forms::Form> loadFormToKeyInto(std::string_view name) {
    std::optional<forms::Form> form = loadSoundForm(name);
    // An empty optional has been reported by loadSoundForm already and passes through without a
    // second message. A missing definitions file is no failure there, so it ends here.
    if (form && form->fields.empty()) {
        reportError(form->name + ": the form has no fields; mark some with kovrix");
        return std::nullopt;
    }
    return form;
}

std::optional<forms::Form> loadSoundForm(std::string_view name, bool withFields) {
    FormRead read = readForm(name, withFields);
    // At most one of failure and problems is set, since a step that fails returns before it fills
    // problems.
    if (!read.failure.empty()) {
        reportError(read.failure);
        return std::nullopt;
    }
    if (!read.problems.empty()) {
        reportErrors(read.problems);
        return std::nullopt;
    }
    // A member of a local is not moved implicitly; without std::move the whole form would be
    // copied.
    return std::move(read.form);
}

}  // namespace kit
