#include "kit/export/html_export.h"

#include <algorithm>
#include <cstdio>

#include "console/cga_palette.h"
#include "console/cp437.h"
#include "kit/export/painted_screen.h"
#include "kit/records/field_names.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

// One cell is 1ch wide and CELL_HEIGHT_PX high; the page's font size is FONT_PX.
constexpr int FONT_PX = 16;
constexpr int CELL_HEIGHT_PX = 18;

// A number as a numeric field takes it: an optional sign, digits with at most one decimal
// point. Valid under both the u and the v flag of the pattern attribute.
constexpr std::string_view NUMBER_PATTERN = "[+\\-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)";

std::string hexColour(const console::Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// Class fN sets text colour N, class bN background colour N (0 to 7; blink is not shown).
std::string colourClasses(std::uint8_t attribute) {
    return "f" + std::to_string(attribute & 15) + " b" + std::to_string((attribute >> 4) & 7);
}

std::string styleSheet() {
    std::string css =
        "body{margin:0;background:#000}\n"
        ".screen{position:relative;display:inline-block;font-size:" +
        std::to_string(FONT_PX) + "px;line-height:" + std::to_string(CELL_HEIGHT_PX) +
        "px;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",\"Courier New\",monospace}\n"
        "pre{margin:0;font:inherit}\n"
        // Each run of one colour fills its cells' whole height, so rows meet without gaps.
        "pre span{display:inline-block;vertical-align:top;height:" +
        std::to_string(CELL_HEIGHT_PX) +
        "px}\n"
        "form{position:absolute;left:0;top:0;margin:0}\n"
        "input{position:absolute;box-sizing:border-box;height:" +
        std::to_string(CELL_HEIGHT_PX) +
        "px;margin:0;padding:0;border:0;border-radius:0;font:inherit;"
        "letter-spacing:0;outline-offset:-1px}\n";
    for (int colour = 0; colour < 16; ++colour) {
        css += ".f" + std::to_string(colour) + "{color:" + hexColour(console::CGA_PALETTE[colour]) +
               "}";
        if (colour < 8) {
            css += ".b" + std::to_string(colour) +
                   "{background-color:" + hexColour(console::CGA_PALETTE[colour]) + "}";
        }
        css += "\n";
    }
    return css;
}

std::uint8_t attributeAt(const forms::Screen& screen, int row, int col) {
    return screen[forms::cellAt(row, col) + 1];
}

// The 25 rows, each a sequence of spans, one per run of cells in one colour.
std::string screenText(const forms::Screen& screen) {
    std::string text;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        int col = 1;
        while (col <= console::SCREEN_COLS) {
            const std::string classes = colourClasses(attributeAt(screen, row, col));
            std::string run;
            do {
                run += static_cast<char>(screen[forms::cellAt(row, col)]);
                ++col;
            } while (col <= console::SCREEN_COLS &&
                     colourClasses(attributeAt(screen, row, col)) == classes);
            text += "<span class=\"" + classes + "\">" + escapeHtml(console::cp437ToUtf8(run)) +
                    "</span>";
        }
        if (row < console::SCREEN_ROWS) text += '\n';
    }
    return text;
}

// For a field whose cells differ in background, a background image of hard colour stops
// that gives each cell its own; empty when the class's one background is right.
std::string cellBackgrounds(const forms::Field& field, const forms::Screen& shown) {
    std::string stops;
    int runStart = 0;
    for (int cell = 1; cell <= field.length; ++cell) {
        const int background = (attributeAt(shown, field.row, field.col + runStart) >> 4) & 7;
        if (cell < field.length &&
            ((attributeAt(shown, field.row, field.col + cell) >> 4) & 7) == background) {
            continue;
        }
        if (runStart == 0 && cell == field.length) return {};
        stops += (stops.empty() ? "" : ",") + hexColour(console::CGA_PALETTE[background]) + " " +
                 std::to_string(runStart) + "ch " + std::to_string(cell) + "ch";
        runStart = cell;
    }
    return ";background-image:linear-gradient(to right," + stops + ")";
}

// The id of the message line's paragraph that gives the field's problem.
std::string problemId(const forms::Field& field) {
    return "problem-" + std::to_string(field.number);
}

// The id of the list of a choice field's values.
std::string choicesId(const forms::Field& field) {
    return "choices-" + std::to_string(field.number);
}

// What the field table says of a field, as attributes of its input: the keyboard a phone
// shows and the pattern a browser checks before it posts (the server checks again with the
// one checker), the help as the input's title, a choice field's list.
std::string typedAttributes(const forms::Field& field) {
    const forms::FieldSpec& spec = field.spec;
    std::string attributes;
    std::string pattern = spec.pattern;
    switch (spec.type) {
        case forms::FieldType::Integer:
            attributes += " inputmode=\"numeric\"";
            if (pattern.empty()) pattern = "[+\\-]?[0-9]+";
            break;
        case forms::FieldType::Decimal:
            attributes += " inputmode=\"decimal\"";
            if (pattern.empty()) {
                pattern = "[+\\-]?([0-9]+([" + std::string(spec.decimalComma ? ".," : ".") +
                          "][0-9]{0," + std::to_string(spec.places) + "})?|[" +
                          (spec.decimalComma ? ".," : ".") + "][0-9]{1," +
                          std::to_string(std::max(spec.places, 1)) + "})";
            }
            break;
        case forms::FieldType::Date:
            attributes += " inputmode=\"numeric\"";
            // The format where it fits: not over the day of a date in three parts.
            if (forms::dateFormatOf(spec).size() <= static_cast<std::size_t>(field.length)) {
                attributes += " placeholder=\"" + escapeHtml(forms::dateFormatOf(spec)) + "\"";
            }
            break;
        case forms::FieldType::Choice:
            attributes += " list=\"" + choicesId(field) + "\"";
            break;
        default:
            break;
    }
    // The browser matches what is typed; a case rule changes that first, so only the server
    // can match the pattern then.
    if (spec.letterCase == forms::LetterCase::Upper) attributes += " autocapitalize=\"characters\"";
    if (!pattern.empty() && spec.letterCase == forms::LetterCase::AsTyped) {
        attributes += " pattern=\"" + escapeHtml(pattern) + "\"";
    }
    if (!spec.help.empty()) attributes += " title=\"" + escapeHtml(spec.help) + "\"";
    return attributes;
}

// A choice field's values as the list its input offers; nothing for another field.
std::string choiceList(const forms::Field& field) {
    if (!field.spec.given || field.spec.type != forms::FieldType::Choice) return {};
    std::string list = "<datalist id=\"" + choicesId(field) + "\">";
    for (const forms::Choice& choice : field.spec.choices) {
        list += "<option value=\"" + escapeHtml(choice.value) + "\">" + escapeHtml(choice.text) +
                "</option>";
    }
    return list + "</datalist>";
}

// The input over a field, showing utf8Value; with a problem, marked as refused.
std::string fieldInput(const forms::Field& field, const forms::Screen& shown,
                       std::string_view utf8Value, bool refused) {
    const std::string label = escapeHtml(console::cp437ToUtf8(field.label));
    const std::string length = std::to_string(field.length);
    const char* type = !field.spec.given                            ? "text"
                       : field.spec.type == forms::FieldType::Email ? "email"
                       : field.spec.type == forms::FieldType::Tel   ? "tel"
                                                                    : "text";
    std::string input = "<input type=\"" + std::string(type) + "\" name=\"" + label +
                        "\" aria-label=\"" + escapeHtml(labelText(field)) + "\" maxlength=\"" +
                        length + "\" size=\"" + length + "\" value=\"" + escapeHtml(utf8Value) +
                        "\"";
    if (field.necessary) input += " required";
    if (field.spec.given) {
        input += typedAttributes(field);
    } else if (field.numeric) {
        input += " inputmode=\"decimal\" pattern=\"" + escapeHtml(NUMBER_PATTERN) + "\"";
    }
    if (refused) input += " aria-invalid=\"true\" aria-describedby=\"" + problemId(field) + "\"";
    input += " class=\"" + colourClasses(attributeAt(shown, field.row, field.col)) + "\"";
    input += " style=\"left:" + std::to_string(field.col - 1) +
             "ch;top:" + std::to_string((field.row - 1) * CELL_HEIGHT_PX) + "px;width:" + length +
             "ch" + cellBackgrounds(field, shown) + "\">";
    return input + choiceList(field);
}

// The page up to its body, the style sheet followed by extraStyle.
std::string pageStart(const forms::Form& form, std::string_view extraStyle) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escapeHtml(form.name) + "</title>\n<style>\n" + styleSheet() + std::string(extraStyle) +
           "</style>\n</head>\n<body>\n";
}

constexpr std::string_view PAGE_END = "</body>\n</html>\n";

// The served page's line below the screen: the button and the messages, in the screen's
// light grey; a refused input outlined in light red.
constexpr std::string_view ENTRY_STYLE =
    ".entry{padding:6px 0;color:#aaaaaa;font-family:sans-serif}\n"
    ".entry p{margin:4px 0}\n"
    ".entry button{font:inherit}\n"
    "input[aria-invalid=true]{outline:2px solid #ff5555}\n";

}  // namespace

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string htmlPage(const forms::Form& form, const forms::Screen& shown, bool withInputs) {
    std::string page =
        pageStart(form, "") + "<div class=\"screen\">\n<pre>" + screenText(shown) + "</pre>\n";
    if (withInputs) {
        page += "<form>\n";
        for (const forms::Field& field : form.fields) {
            page +=
                fieldInput(field, shown, console::cp437ToUtf8(field.defaultValue), false) + "\n";
        }
        page += "</form>\n";
    }
    page += "</div>\n" + std::string(PAGE_END);
    return page;
}

std::string entryPage(const forms::Form& form, const forms::Screen& shown, const EntryPage& entry) {
    std::string page = pageStart(form, ENTRY_STYLE) +
                       "<form method=\"post\">\n<div class=\"screen\">\n<pre>" + screenText(shown) +
                       "</pre>\n";
    std::string messages;
    if (!entry.message.empty()) messages += "<p>" + escapeHtml(entry.message) + "</p>";
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const forms::Field& field = form.fields[i];
        const bool refused = i < entry.problems.size() && !entry.problems[i].empty();
        const std::string_view value =
            i < entry.values.size() ? std::string_view(entry.values[i]) : std::string_view();
        page += fieldInput(field, shown, value, refused) + "\n";
        if (refused) {
            messages +=
                "<p id=\"" + problemId(field) + "\">" + escapeHtml(entry.problems[i]) + "</p>";
        }
    }
    page +=
        "</div>\n<div class=\"entry\">\n<button type=\"submit\">Save record</button>\n"
        "<div class=\"messages\" role=\"status\">" +
        messages + "</div>\n</div>\n</form>\n" + std::string(PAGE_END);
    return page;
}

}  // namespace kit
