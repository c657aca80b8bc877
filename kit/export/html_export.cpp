/*
 * Builds the page as one string: the style sheet, a pre with the coloured text, and an optional
 * form laid over it. Both layers share one grid, so a field's column becomes a left offset in ch
 * and its row a top offset in pixels. The text and colours of the cells come from the shown
 * screen, while labels, defaults and positions come from the form's fields. A field's label and
 * default are turned from CP437 into UTF-8 first and escaped last, as they enter the markup.
 */
#include "kit/export/html_export.h"

#include "console/cp437.h"
#include "kit/export/screen_markup.h"
#include "kit/export/typed_inputs.h"
#include "kit/records/field_names.h"

namespace kit {

namespace {

// One cell is 1ch wide and CELL_HEIGHT_PX high; the page's font size is FONT_PX.
constexpr int FONT_PX = 16;
// The line height and the inputs' top offsets both use this value; if they differed, the inputs
// would slide further off their rows down the screen.
constexpr int CELL_HEIGHT_PX = 18;

// The form is placed at the top left corner of .screen, which is positioned itself, so the inputs'
// offsets count from the first cell.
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
    return css + colourClassRules();
}

// The 25 rows, each a sequence of spans, one per run of cells in one colour.
std::string screenText(const forms::Screen& screen) {
    std::string text;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        text += rowSpans(screen, row);
        if (row < console::SCREEN_ROWS) text += '\n';
    }
    return text;
}

// The input over a field, showing utf8Value.
std::string fieldInput(const forms::Field& field, const forms::Screen& shown,
                       std::string_view utf8Value) {
    const std::string label = escapeHtml(console::cp437ToUtf8(field.label));
    const std::string length = std::to_string(field.length);
    std::string input = "<input type=\"" + std::string(inputTypeOf(field)) + "\" name=\"" + label +
                        "\" aria-label=\"" + escapeHtml(labelText(field)) + "\" maxlength=\"" +
                        length + "\" size=\"" + length + "\" value=\"" + escapeHtml(utf8Value) +
                        "\"";
    if (field.necessary) input += " required";
    if (field.traits.given) {
        input += typedInputAttributes(field);  // the type governs, not the numeric flag
    } else if (field.numeric) {
        input += " inputmode=\"decimal\" pattern=\"" + escapeHtml(NUMBER_PATTERN) + "\"";
    }
    input += " class=\"" + colourClasses(attributeAt(shown, field.row, field.col)) + "\"";
    // Rows and columns count from 1: row 2, column 5 and length 8 give
    // left:4ch;top:18px;width:8ch.
    input += " style=\"left:" + std::to_string(field.col - 1) +
             "ch;top:" + std::to_string((field.row - 1) * CELL_HEIGHT_PX) + "px;width:" + length +
             "ch";
    // The style attribute is still open here, so a gradient joins it as one more declaration; an
    // empty one leaves the colours to the classes.
    if (const std::string cells = cellGradient(field, shown); !cells.empty()) {
        input += ";background-image:" + cells;
    }
    input += "\">";
    // The choices follow the finished tag, since an input element cannot hold children.
    return input + choiceList(field);
}

// The page up to its body.
std::string pageStart(const forms::Form& form) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escapeHtml(form.name) + "</title>\n<style>\n" + styleSheet() +
           "</style>\n</head>\n<body>\n";
}

constexpr std::string_view PAGE_END = "</body>\n</html>\n";

}  // namespace

// Each character is looked at once, so the & of an entity just written is not escaped again. Text
// that arrives already escaped is, though: &lt; becomes &amp;lt;. Bytes from 0x80 up pass
// unchanged, which keeps UTF-8 sequences whole.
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
        pageStart(form) + "<div class=\"screen\">\n<pre>" + screenText(shown) + "</pre>\n";
    if (withInputs) {
        page += "<form>\n";
        // The inputs are written in the order of form.fields, which is therefore the order in
        // which Tab visits them.
        for (const forms::Field& field : form.fields) {
            page += fieldInput(field, shown, console::cp437ToUtf8(field.defaultValue)) + "\n";
        }
        page += "</form>\n";
    }
    page += "</div>\n" + std::string(PAGE_END);
    return page;
}

}  // namespace kit
