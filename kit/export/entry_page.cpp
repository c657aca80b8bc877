#include "kit/export/entry_page.h"

#include <algorithm>
#include <map>

#include "console/cga_palette.h"
#include "console/cp437.h"
#include "kit/export/entry_controls.h"
#include "kit/export/html_export.h"
#include "kit/export/readable_colours.h"
#include "kit/export/screen_markup.h"
#include "kit/export/typed_inputs.h"
#include "kit/records/field_names.h"
#include "kit/records/record.h"
#include "kit/records/record_check.h"

namespace kit {

namespace {

// The one style sheet of both layouts. Below 720 CSS pixels (a phone) the one-column form in
// colours of AA contrast; from there on the drawn screen, a grid of 80 columns of 1ch and a
// track per row, its font scaled to the viewport between 14 and 24 px, each input over its
// field's cells, a refused field's problem in a track of its own below the field's row.
constexpr std::string_view STYLE =
    "*{box-sizing:border-box}\n"
    "body{margin:0;background:#fff;color:#0b0c0c;font-family:\"DejaVu Sans\",system-ui,"
    "sans-serif;font-size:18px;line-height:1.4;overflow-wrap:anywhere}\n"
    "main{padding:16px;max-width:40em}\n"
    "form{margin:0}\n"
    "a{color:#0000aa}\n"
    "a:focus,button:focus{outline:3px solid #0b0c0c;outline-offset:2px}\n"
    ".problems{border:4px solid #aa0000;padding:12px 16px;margin:0 0 24px;background:#fff;"
    "color:#0b0c0c}\n"
    ".problems:focus{outline:3px solid #0b0c0c;outline-offset:2px}\n"
    ".problems h2{margin:0 0 8px;font-size:1.25em}\n"
    ".problems ul{margin:0;padding-left:1.2em}\n"
    ".problems a{color:#aa0000;font-weight:bold}\n"
    ".messages:empty{display:none}\n"
    ".messages{margin:0 0 16px}\n"
    ".messages p{margin:0 0 8px}\n"
    ".another{display:inline-block;min-height:44px;padding:8px 0;font-weight:bold}\n"
    ".title{font-size:1.5em;margin:0 0 16px;line-height:1.25}\n"
    ".row{display:none}\n"
    ".field{margin:0 0 20px}\n"
    ".field label{display:block;font-weight:bold;margin:0 0 4px}\n"
    ".field input,.field select{display:block;width:100%;min-height:48px;margin:0;padding:8px;"
    "border:2px solid #0b0c0c;border-radius:0;font:inherit;color:#0b0c0c;background:#fff}\n"
    ".field input:focus,.field select:focus{outline:3px solid #0000aa;outline-offset:0;"
    "box-shadow:inset 0 0 0 2px #0000aa}\n"
    ".field input[aria-invalid=true],.field select[aria-invalid=true]{border:4px solid #aa0000}\n"
    ".help{margin:4px 0 0;color:#0b0c0c}\n"
    ".problem p{margin:0 0 4px;color:#aa0000;font-weight:bold}\n"
    ".problem p::before{content:\"\\26A0\\FE0E  \"}\n"
    ".entry{margin:24px 0 0}\n"
    "button{min-height:48px;min-width:44px;width:100%;padding:8px 16px;font:inherit;"
    "font-weight:bold;color:#fff;background:#0000aa;border:2px solid #0000aa;border-radius:0}\n"
    "@media (min-width:720px){\n"
    "body{background:#000;color:#aaaaaa}\n"
    "main{max-width:none}\n"
    "a{color:#55ffff}\n"
    "a:focus,button:focus{outline-color:#ffff55}\n"
    ".problems{max-width:48em}\n"
    ".title,.field label,.help{position:absolute;width:1px;height:1px;margin:-1px;padding:0;"
    "overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap;border:0}\n"
    ".screen{display:grid;grid-template-columns:repeat(80,1ch);width:80ch;"
    "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",\"Courier New\",monospace;"
    "font-size:clamp(14px,min(calc((100vw - 32px) / 48.5),calc((100vh - 112px) / 28.2)),24px);"
    "line-height:1.125}\n"
    ".row{display:block;grid-column:1/-1;white-space:pre;height:1.125em;overflow:hidden}\n"
    ".row span{display:inline-block;vertical-align:top;height:1.125em}\n"
    ".gap{display:flex;height:auto}\n"
    ".gap span{height:auto}\n"
    ".field{display:contents}\n"
    ".field input,.field "
    "select{min-height:0;height:1.125em;width:auto;padding:0;border:0;font:inherit;"
    "letter-spacing:0;color:var(--text);background-color:var(--back);"
    "background-image:var(--cells,none)}\n"
    ".field input:focus,.field select:focus{outline:2px solid var(--ring-in);outline-offset:0;"
    "box-shadow:0 0 0 5px var(--ring-out)}\n"
    ".field input[aria-invalid=true],.field select[aria-invalid=true]{border:0}\n"
    // A date input or a list over its cells: the value's own characters, without icons.
    "input[type=date]::-webkit-calendar-picker-indicator{display:none}\n"
    ".field select{appearance:none}\n"
    ".field [aria-invalid=true]:not(:focus){outline:3px dashed var(--ring-out)}\n"
    ".problem{z-index:1;justify-self:start;max-width:100%;margin:4px 0 6px;font-family:\"DejaVu "
    "Sans\","
    "system-ui,sans-serif;font-size:16px;line-height:1.3}\n"
    ".problem p{margin:0;padding:2px 8px;background:#fff;border-left:4px solid #aa0000}\n"
    ".entry{position:sticky;bottom:0;margin:0;padding:12px 0;background:#000}\n"
    "button{width:auto}\n"
    "}\n";

std::string fieldId(const forms::Field& field) {
    return "field-" + std::to_string(field.number);
}

std::string helpId(const forms::Field& field) {
    return "help-" + std::to_string(field.number);
}

std::string problemId(const forms::Field& field) {
    return "problem-" + std::to_string(field.number);
}

bool refusedAt(const EntryPage& entry, std::size_t i) {
    return i < entry.problems.size() && !entry.problems[i].empty();
}

// The screen's title: its first row that holds a letter or a digit, without the blanks and
// frame glyphs at its ends and with each run of blanks as one; the form's name without one.
std::string screenTitle(const forms::Form& form) {
    const auto isFrame = [](unsigned char c) { return c == ' ' || (c >= 0xB0 && c <= 0xDF); };
    const auto isWordly = [](unsigned char c) {
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
               (c >= 0x80 && c <= 0xA5);
    };
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        std::string text;
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            text += static_cast<char>(form.screen[forms::cellAt(row, col)]);
        }
        if (std::ranges::none_of(text, isWordly)) continue;
        std::size_t start = 0;
        std::size_t end = text.size();
        while (isFrame(static_cast<unsigned char>(text[start]))) ++start;
        while (isFrame(static_cast<unsigned char>(text[end - 1]))) --end;
        std::string title;
        for (std::size_t i = start; i < end; ++i) {
            if (text[i] != ' ' || title.back() != ' ') title += text[i];
        }
        return console::cp437ToUtf8(title);
    }
    return form.name;
}

// Where the wide layout's grid puts each screen row and each refused field's problem: a
// track per row, then one per problem on that row, left to right.
struct GridTracks {
    int rowTrack[console::SCREEN_ROWS + 1] = {};
    int problemsBelow[console::SCREEN_ROWS + 1] = {};  // the problem tracks after the row's
    std::vector<int> problemTrack;                     // per field; 0 when it has no problem
};

GridTracks gridTracks(const forms::Form& form, const EntryPage& entry) {
    std::map<int, std::vector<std::size_t>> refusedOnRow;
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        if (refusedAt(entry, i)) refusedOnRow[form.fields[i].row].push_back(i);
    }
    GridTracks tracks;
    tracks.problemTrack.assign(form.fields.size(), 0);
    int track = 1;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        tracks.rowTrack[row] = track++;
        std::vector<std::size_t>& refused = refusedOnRow[row];
        std::ranges::sort(refused, {}, [&form](std::size_t i) { return form.fields[i].col; });
        for (const std::size_t i : refused) tracks.problemTrack[i] = track++;
        tracks.problemsBelow[row] = static_cast<int>(refused.size());
    }
    return tracks;
}

// What fills the tracks of the problems below a row: blanks in the row's colours, a
// field's cells in those of the cell left of it, so that the screen stays whole around
// the problems and no field seems to grow.
std::string gapBelow(const forms::Form& form, const forms::Screen& shown, int row, int firstTrack,
                     int tracks) {
    forms::Screen gap = shown;
    for (int col = 1; col <= console::SCREEN_COLS; ++col) gap[forms::cellAt(row, col)] = ' ';
    for (const forms::Field& field : form.fields) {
        if (field.row != row || field.col < 2) continue;
        const std::uint8_t left = attributeAt(shown, row, field.col - 1);
        for (int col = field.col; col < field.col + field.length; ++col) {
            gap[forms::cellAt(row, col) + 1] = left;
        }
    }
    return "<div class=\"row gap\" aria-hidden=\"true\" style=\"grid-row:" +
           std::to_string(firstTrack) + "/span " + std::to_string(tracks) + "\">" +
           rowSpans(gap, row) + "</div>\n";
}

// The backgrounds of the cells around a field, where its focus ring is drawn.
std::vector<int> surroundingBackgrounds(const forms::Field& field, const forms::Screen& shown) {
    std::vector<int> backgrounds;
    const auto add = [&](int row, int col) {
        if (row < 1 || row > console::SCREEN_ROWS || col < 1 || col > console::SCREEN_COLS) return;
        backgrounds.push_back((attributeAt(shown, row, col) >> 4) & 7);
    };
    for (int col = field.col - 1; col <= field.col + field.length; ++col) {
        add(field.row - 1, col);
        add(field.row + 1, col);
    }
    add(field.row, field.col - 1);
    add(field.row, field.col + field.length);
    if (backgrounds.empty()) backgrounds.push_back(0);
    return backgrounds;
}

// The wide layout's colours of a field's input as CSS custom properties: its text and
// background (the drawn pair, or the nearest readable one), the cells' own backgrounds when
// the drawn pair is kept, and the two bands of its focus ring.
std::string inputColours(const forms::Field& field, const forms::Screen& shown) {
    const std::uint8_t drawn = attributeAt(shown, field.row, field.col);
    const std::uint8_t readable = readableAttribute(drawn);
    const auto& palette = console::CGA_PALETTE;
    const int back = (readable >> 4) & 7;
    const FocusRings rings = focusRings(back, surroundingBackgrounds(field, shown));
    std::string style = "--text:" + hexColour(palette[readable & 15]) +
                        ";--back:" + hexColour(palette[back]) +
                        ";--ring-in:" + hexColour(palette[rings.inner]) +
                        ";--ring-out:" + hexColour(palette[rings.outer]);
    if (readable == drawn) {
        if (const std::string cells = cellGradient(field, shown); !cells.empty()) {
            style += ";--cells:" + cells;
        }
    }
    return style;
}

// The control of a field: for an untyped form a text input, numeric with its pattern,
// required when necessary, as long as the field; a described field's fitted to its type
// (entry_controls.h). The form's own words for what the browser refuses are in data-
// attributes, the default a focus selects in data-default, the help and the problem in
// aria-describedby.
std::string fieldControl(const forms::Form& form, const forms::Field& field, std::string_view value,
                         std::string_view fresh, bool refused, int track,
                         const forms::Screen& shown) {
    const std::string length = std::to_string(field.length);
    const bool typed = field.traits.given;
    const bool list = isChoiceList(field);
    const bool oneDate =
        typed && field.traits.type == forms::FieldType::Date && holdsWholeValue(form, field);
    const std::string type = oneDate ? "date" : inputTypeOf(field);
    std::string input = (list ? std::string("<select") : "<input type=\"" + type + "\"") +
                        " id=\"" + fieldId(field) + "\" name=\"" + escapeHtml(recordName(field)) +
                        "\"";
    if (!list && !oneDate) input += " maxlength=\"" + length + "\"";
    if (!list) input += " value=\"" + escapeHtml(controlValue(form, field, value)) + "\"";
    if (field.necessary) {
        input += " required";
        if (!typed) {
            input +=
                " data-missing=\"" + escapeHtml(console::cp437ToUtf8(missingMessage(field))) + "\"";
        }
    }
    if (typed) {
        input += typedControlAttributes(form, field);  // the type governs, not the numeric flag
    } else if (field.numeric) {
        input += " inputmode=\"decimal\" pattern=\"" + escapeHtml(NUMBER_PATTERN) +
                 "\" data-not-number=\"" +
                 escapeHtml(console::cp437ToUtf8(notNumberMessage(field))) + "\"";
    }
    if (!fresh.empty() && !list) {
        input += " data-default=\"" + escapeHtml(controlValue(form, field, fresh)) + "\"";
    }
    std::string describedBy;
    if (typed && !field.traits.help.empty()) describedBy = helpId(field);
    if (refused) {
        input += " aria-invalid=\"true\"";
        describedBy += (describedBy.empty() ? "" : " ") + problemId(field);
    }
    if (!describedBy.empty()) input += " aria-describedby=\"" + describedBy + "\"";
    input += " autocomplete=\"" + (typed ? autocompleteOf(field) : std::string("off")) +
             "\" style=\"grid-row:" + std::to_string(track) +
             ";grid-column:" + std::to_string(field.col) + "/span " + length + ";" +
             inputColours(field, shown) + "\">";
    if (list) return input + choiceOptions(field, value) + "</select>";
    return input + (oneDate ? std::string() : choiceList(field));
}

// A field: its label, its problem when refused, its control.
std::string fieldMarkup(const forms::Form& form, const forms::Field& field, std::string_view value,
                        std::string_view fresh, const std::string& problem,
                        const GridTracks& tracks, std::size_t index, const forms::Screen& shown) {
    std::string markup = "<div class=\"field\">\n<label for=\"" + fieldId(field) + "\">" +
                         escapeHtml(console::cp437ToUtf8(field.label)) + "</label>\n";
    if (!problem.empty()) {
        // At least 40 columns wide, to the screen's right edge.
        const int start = std::min(field.col, console::SCREEN_COLS + 1 - 40);
        markup += "<div class=\"problem\" style=\"grid-row:" +
                  std::to_string(tracks.problemTrack[index]) +
                  ";grid-column:" + std::to_string(start) + "/-1\"><p id=\"" + problemId(field) +
                  "\">" + escapeHtml(problem) + "</p></div>\n";
    }
    markup += fieldControl(form, field, value, fresh, !problem.empty(), tracks.rowTrack[field.row],
                           shown) +
              "\n";
    if (field.traits.given && !field.traits.help.empty()) {
        markup += "<p class=\"help\" id=\"" + helpId(field) + "\">" +
                  escapeHtml(field.traits.help) + "</p>\n";
    }
    markup += "</div>\n";
    return markup;
}

// The summary of a refused record's problems, focused when the page loads: a link to each
// field.
std::string problemSummary(const forms::Form& form, const EntryPage& entry) {
    std::string items;
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        if (!refusedAt(entry, i)) continue;
        items += "<li><a href=\"#" + fieldId(form.fields[i]) + "\">" +
                 escapeHtml(entry.problems[i]) + "</a></li>\n";
    }
    if (items.empty()) return {};
    return "<div class=\"problems\" tabindex=\"-1\" autofocus aria-labelledby=\"problems-title\">\n"
           "<h2 id=\"problems-title\">There is a problem</h2>\n<ul>\n" +
           items + "</ul>\n</div>\n";
}

// The message line: a saved record's number with "Enter another", focused, or why a record
// was not written.
std::string messageLine(const EntryPage& entry) {
    std::string messages;
    if (!entry.message.empty()) messages += "<p>" + escapeHtml(entry.message) + "</p>";
    if (entry.saved) {
        messages += "<p><a class=\"another\" href=\"/\" autofocus>Enter another</a></p>";
    }
    return "<div class=\"messages\" role=\"status\">" + messages + "</div>\n";
}

// The hidden input of the submission token; nothing without one.
std::string tokenInput(const std::string& token) {
    if (token.empty()) return {};
    // Not restored by a browser from an earlier visit of the page.
    return "<input type=\"hidden\" name=\"" + std::string(SUBMISSION_TOKEN_NAME) + "\" value=\"" +
           escapeHtml(token) + "\" autocomplete=\"off\">\n";
}

}  // namespace

std::string entryPage(const forms::Form& form, const forms::Screen& shown,
                      const std::vector<std::string>& freshValues, const EntryPage& entry) {
    const std::string summary = problemSummary(form, entry);
    const GridTracks tracks = gridTracks(form, entry);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        std::string(summary.empty() ? "" : "Error: ") + escapeHtml(form.name) +
        "</title>\n<style>\n" + std::string(STYLE) + colourClassRules() +
        "</style>\n<script src=\"" + std::string(ENTRY_SCRIPT_PATH) +
        "\" defer></script>\n</head>\n<body>\n<main>\n<form method=\"post\">\n" +
        tokenInput(entry.token) + summary + messageLine(entry) + "<h1 class=\"title\">" +
        escapeHtml(screenTitle(form)) + "</h1>\n<div class=\"screen\">\n";
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        page += "<div class=\"row\" aria-hidden=\"true\" style=\"grid-row:" +
                std::to_string(tracks.rowTrack[row]) + "\">" + rowSpans(shown, row) + "</div>\n";
        if (tracks.problemsBelow[row] > 0) {
            page += gapBelow(form, shown, row, tracks.rowTrack[row] + 1, tracks.problemsBelow[row]);
        }
    }
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const std::string_view value =
            i < entry.values.size() ? std::string_view(entry.values[i]) : std::string_view();
        const std::string_view fresh =
            i < freshValues.size() ? std::string_view(freshValues[i]) : std::string_view();
        page +=
            fieldMarkup(form, form.fields[i], value, fresh,
                        refusedAt(entry, i) ? entry.problems[i] : std::string(), tracks, i, shown);
    }
    page +=
        "</div>\n<div class=\"entry\">\n<button type=\"submit\">Save record</button>\n</div>\n"
        "</form>\n</main>\n</body>\n</html>\n";
    return page;
}

}  // namespace kit
