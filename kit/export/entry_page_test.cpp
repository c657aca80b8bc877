// The served page: both layouts' markup from one form, labels tied to inputs, the problems
// of a refused record in the summary and beside their fields, the browser's words equal to
// the server's, readable input colours, and no script but the page's own file.

#include "kit/export/entry_page.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "kit/export/html_export.h"
#include "kit/records/field_value_check.h"
#include "kit/records/record_check.h"
#include "tests/support/text_count.h"

namespace kit {
namespace {

using testsupport::occurrences;

// Writes only the character byte of each cell, so the colours already there stay. Rows and columns
// count from 1 and the text is CP437 bytes, one to a cell. Nothing wraps or checks the width, so
// the text must fit its row.
void putText(forms::Form& form, int row, int col, const std::string& cp437) {
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        form.screen[forms::cellAt(row, col + static_cast<int>(i))] =
            static_cast<std::uint8_t>(cp437[i]);
    }
}

// Row 1 a frame, row 2 the title between frame glyphs; "Day" and "Month" on row 4 (numeric,
// necessary), "Name" on row 6 with a default. Blue text on brown inputs: CGA's 2.5:1.
forms::Form clubForm() {
    forms::Form form;
    form.name = "CLUB";
    // A cell is two bytes, the character and then its colours. This fill must come before putText,
    // which it would otherwise blank. 0x17 is light grey (7) on blue (1).
    for (std::size_t i = 0; i < form.screen.size(); i += 2) {
        form.screen[i] = ' ';
        form.screen[i + 1] = 0x17;
    }
    // A row of frame glyphs alone holds no word, so the search for the title has to pass over it
    // to row 2.
    putText(form, 1, 1, std::string(80, '\xCD'));
    putText(form, 2, 1, "\xBA  Club   <members> \xBA");
    // The underscores must start where the fields below say. "Day : " takes columns 3 to 8, so its
    // input is at 9; "Month : " starts at 13 and its input at 21. On row 6 "Name : " starts at 3
    // and puts the input at 10.
    putText(form, 4, 3, "Day : __  Month : __");
    putText(form, 6, 3, "Name : ________");
    // After number, row, column and length come the numeric and necessary flags, the name, the
    // default and the traits. The quote inside the third name shows whether names are escaped.
    form.fields = {{1, 4, 9, 2, true, true, "Day", "", {}},
                   {2, 4, 21, 2, true, true, "Month", "", {}},
                   {3, 6, 10, 8, false, false, "Na\"me", "A", {}}};
    for (const forms::Field& field : form.fields) {
        for (int col = field.col; col < field.col + field.length; ++col) {
            // The byte after the character holds the colours, background in the high half. Only
            // the input's own cells change: for Day, columns 9 and 10.
            form.screen[forms::cellAt(field.row, col) + 1] = 0x61;  // blue on brown
        }
    }
    return form;
}

// The markup of the field with this id, from its <div class="field"> to its end.
std::string fieldMarkup(const std::string& page, const std::string& id) {
    // The label is the one part that names the field, so the search starts there, goes back to the
    // nearest opening div and forward to the first closing tag on a line of its own. A nested div
    // must therefore close on the same line as its content, or the markup is cut short.
    const std::size_t label = page.find("<label for=\"" + id + "\">");
    const std::size_t start = page.rfind("<div class=\"field\">", label);
    const std::size_t end = page.find("\n</div>\n", label);
    // Checked after all three searches, as a search from npos does no harm, but substr from npos
    // would throw. An empty result means the page has no such field.
    if (label == std::string::npos || start == std::string::npos) return {};
    return page.substr(start, end - start);
}

// One text for each field of clubForm, in its order. Given as both the fresh values and the
// entered ones, it makes the page of a new record.
const std::vector<std::string> FRESH = {"", "", "A"};

TEST(EntryPage, FitsAPhoneAndLabelsEveryInput) {
    const forms::Form form = clubForm();
    // The empty problems vector, rather than an empty text for each field, must also read as
    // nothing refused; the aria-invalid check below depends on it.
    const std::string page = entryPage(form, form.screen, FRESH, {FRESH, {}, {}, false});
    EXPECT_EQ(occurrences(page,
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\">"),
              1u);
    EXPECT_EQ(occurrences(page, "<html lang=\"en\">"), 1u);
    EXPECT_EQ(occurrences(page, "<title>CLUB</title>"), 1u);
    // The title is the first row holding a word, without its frame, its blanks run together.
    EXPECT_EQ(occurrences(page, "<h1 class=\"title\">Club &lt;members&gt;</h1>"), 1u);
    // Counts script tags of every kind. With the next check also finding one, the page's single
    // script is the external file and none is inline.
    EXPECT_EQ(occurrences(page, "<script"), 1u);
    EXPECT_EQ(occurrences(page, "<script src=\"/form.js\" defer></script>"), 1u);
    EXPECT_EQ(occurrences(page, "@media (min-width:720px)"), 1u);
    for (const forms::Field& field : form.fields) {
        const std::string id = "field-" + std::to_string(field.number);
        const std::string markup = fieldMarkup(page, id);
        SCOPED_TRACE(markup);
        EXPECT_NE(markup.find("<input type=\"text\" id=\"" + id + "\""), std::string::npos);
        EXPECT_NE(markup.find(" maxlength=\"" + std::to_string(field.length) + "\""),
                  std::string::npos);
        // Comparing two truths checks both directions: Day and Month must have the attribute and
        // Name must not. The leading space keeps the match to a separate attribute.
        EXPECT_EQ(markup.find(" required") != std::string::npos, field.necessary);
        EXPECT_EQ(markup.find("inputmode=\"decimal\"") != std::string::npos, field.numeric);
        EXPECT_EQ(markup.find("aria-invalid"), std::string::npos);
    }
    EXPECT_NE(fieldMarkup(page, "field-3").find("<label for=\"field-3\">Na&quot;me</label>"),
              std::string::npos);
    EXPECT_NE(fieldMarkup(page, "field-3").find("data-default=\"A\""), std::string::npos);
    // Only Name has a default, so the other two inputs must leave the attribute out instead of
    // giving it empty.
    EXPECT_EQ(occurrences(page, "data-default"), 1u);
    EXPECT_EQ(occurrences(page, "class=\"problems\""), 0u);
    EXPECT_EQ(occurrences(page, "autofocus"), 0u);
    // The button after the last field.
    EXPECT_LT(page.rfind("<input"), page.find("<button type=\"submit\">Save record</button>"));
}

// The browser's words for a missing or non-numeric value are the server's for the same.
TEST(EntryPage, BrowserSaysTheServersWords) {
    const forms::Form form = clubForm();
    const std::string page = entryPage(form, form.screen, FRESH, {FRESH, {}, {}, false});
    // Blank values break only the rule for necessary fields, so Day and Month give a problem each
    // and the optional Name gives none.
    const std::vector<RecordProblem> missing = recordProblems(form, Record{{"", "", ""}});
    const std::vector<RecordProblem> notNumbers = recordProblems(form, Record{{"x", "-", ""}});
    // The loop indexes both lists, so their sizes must hold first. Two problems, in field order,
    // let index i stand for the input with id field-(i + 1).
    ASSERT_EQ(missing.size(), 2u);
    ASSERT_EQ(notNumbers.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string markup = fieldMarkup(page, "field-" + std::to_string(i + 1));
        // The checker's messages are CP437 and the page UTF-8, hence the conversion. They are not
        // escaped here, so the comparison relies on these messages holding no character that the
        // page would escape.
        EXPECT_NE(markup.find("data-missing=\"" + console::cp437ToUtf8(missing[i].message) + "\""),
                  std::string::npos)
            << markup;
        EXPECT_NE(
            markup.find("data-not-number=\"" + console::cp437ToUtf8(notNumbers[i].message) + "\""),
            std::string::npos)
            << markup;
    }
    EXPECT_EQ(fieldMarkup(page, "field-3").find("data-missing"), std::string::npos);
}

TEST(EntryPage, RefusalSummarisedAndBesideEachField) {
    const forms::Form form = clubForm();
    const std::string page = entryPage(
        form, form.screen, FRESH,
        {{"x", "", "<b>"}, {"Day must be a number.", "Month must be filled in.", ""}, {}, false});
    EXPECT_EQ(occurrences(page, "<title>Error: CLUB</title>"), 1u);
    // Each link's target is the id of an input. A tabindex of -1 lets the div take focus without
    // joining the tab order. Name has an empty problem and so no entry in the list.
    const std::size_t summary = page.find(
        "<div class=\"problems\" tabindex=\"-1\" autofocus "
        "aria-labelledby=\"problems-title\">\n<h2 id=\"problems-title\">There is a "
        "problem</h2>\n<ul>\n<li><a href=\"#field-1\">Day must be a number.</a></li>\n"
        "<li><a href=\"#field-2\">Month must be filled in.</a></li>\n</ul>");
    EXPECT_NE(summary, std::string::npos);
    EXPECT_LT(summary, page.find("<h1"));
    // The summary takes the focus, so no input may ask for it as well.
    EXPECT_EQ(occurrences(page, "autofocus"), 1u);
    const std::string day = fieldMarkup(page, "field-1");
    EXPECT_NE(day.find("<p id=\"problem-1\">Day must be a number.</p>"), std::string::npos);
    EXPECT_NE(day.find("aria-invalid=\"true\" aria-describedby=\"problem-1\""), std::string::npos);
    EXPECT_NE(fieldMarkup(page, "field-2").find("<p id=\"problem-2\">Month must be filled in.</p>"),
              std::string::npos);
    EXPECT_EQ(fieldMarkup(page, "field-3").find("problem"), std::string::npos);
    // The accepted value comes back too, so the user need not type it again, and it is escaped.
    EXPECT_NE(page.find("value=\"&lt;b&gt;\""), std::string::npos);
    // In the wide layout each problem of row 4 has a track of its own below the row, left to
    // right, and the rows below move down by two.
    EXPECT_NE(page.find("style=\"grid-row:4\"><span"), std::string::npos);
    // Row 4 has two problems. Day, at column 9, comes before Month, at column 21, so Day's goes in
    // track 5 and Month's in track 6.
    EXPECT_NE(day.find("<div class=\"problem\" style=\"grid-row:5;"), std::string::npos);
    EXPECT_NE(fieldMarkup(page, "field-2").find("<div class=\"problem\" style=\"grid-row:6;"),
              std::string::npos);
    EXPECT_NE(page.find("class=\"row gap\" aria-hidden=\"true\" style=\"grid-row:5/span 2\""),
              std::string::npos);
    EXPECT_NE(page.find("style=\"grid-row:8\"><span"), std::string::npos);  // row 6
    // The input must move with its drawn row: 6 plus the two problem tracks is 8. Its columns stay
    // as drawn, 8 cells from column 10.
    EXPECT_NE(fieldMarkup(page, "field-3").find("grid-row:8;grid-column:10/span 8"),
              std::string::npos);
}

TEST(EntryPage, SavedRecordOffersAnotherFocused) {
    const forms::Form form = clubForm();
    const std::string saved =
        entryPage(form, form.screen, FRESH, {FRESH, {}, "Record 12 saved", true});
    EXPECT_NE(saved.find("<div class=\"messages\" role=\"status\"><p>Record 12 saved</p><p><a "
                         "class=\"another\" href=\"/\" autofocus>Enter another</a></p></div>"),
              std::string::npos);
    // A message is given here too, but the saved flag is false: the flag, not the presence of a
    // message, decides whether the link is offered.
    const std::string failed =
        entryPage(form, form.screen, FRESH, {FRESH, {}, "The record was not written.", false});
    EXPECT_EQ(occurrences(failed, "Enter another"), 0u);
}

// The submission token is a hidden input of the form, once, its value escaped; without one
// the form has none.
TEST(EntryPage, CarriesTheSubmissionTokenHidden) {
    const forms::Form form = clubForm();
    // The quote in the token would end the attribute early if it were not escaped.
    const std::string page = entryPage(form, form.screen, FRESH, {FRESH, {}, {}, false, "0a\"b"});
    EXPECT_NE(page.find("<form method=\"post\">\n<input type=\"hidden\" "
                        "name=\"submission_token\" value=\"0a&quot;b\" autocomplete=\"off\">\n"),
              std::string::npos);
    EXPECT_EQ(occurrences(page, "type=\"hidden\""), 1u);
    // The token is left out of the initialiser, so it takes its empty default.
    EXPECT_EQ(
        occurrences(entryPage(form, form.screen, FRESH, {FRESH, {}, {}, false}), "type=\"hidden\""),
        0u);
}

// The wide layout keeps drawn colours that read, and gives blue on brown the nearest pair
// that does: blue on light grey.
TEST(EntryPage, InputsTakeReadableColours) {
    forms::Form form = clubForm();
    const std::string page = entryPage(form, form.screen, FRESH, {FRESH, {}, {}, false});
    // One pair for each of the three inputs. The text keeps its blue and only the background
    // changes; by the WCAG formula that raises the contrast from about 2.5:1 to 5.7:1.
    EXPECT_EQ(occurrences(page, "--text:#0000aa;--back:#aaaaaa;"), 3u);
    // Recolours the form in place, which also changes the screen passed as shown. Light grey on
    // black is about 9:1, so the drawn pair is kept.
    for (forms::Field& field : form.fields) {
        for (int col = field.col; col < field.col + field.length; ++col) {
            form.screen[forms::cellAt(field.row, col) + 1] = 0x07;  // light grey on black
        }
    }
    const std::string drawn = entryPage(form, form.screen, FRESH, {FRESH, {}, {}, false});
    EXPECT_EQ(occurrences(drawn, "--text:#aaaaaa;--back:#000000;"), 3u);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// A typed form: a necessary name with help, a date of one field from 1900, a date of three
// parts, a necessary choice, an e-mail address, a code matching a pattern.
forms::Form typedForm() {
    forms::Form form;
    form.name = "MEMBER";
    form.typed = true;
    for (std::size_t i = 0; i < form.screen.size(); i += 2) {
        form.screen[i] = ' ';
        form.screen[i + 1] = 0x07;
    }
    putText(form, 1, 1, "Members");
    // Sets what the fields share: not numeric, no default, traits given under the field's own
    // name. Only the differing traits are set afterwards.
    const auto field = [](int number, int row, int col, int length, bool necessary,
                          const std::string& name) {
        forms::Field made{number, row, col, length, false, necessary, name, "", {}};
        made.traits.given = true;
        made.traits.name = name;
        return made;
    };
    // Numbers run one above the index: fields[1] is number 2, born, with the id field-2. The parts
    // of since stand at columns 10, 13 and 16, leaving a column between them for a separator.
    form.fields = {
        field(1, 3, 10, 20, true, "name"),       field(2, 4, 10, 10, false, "born"),
        field(3, 5, 10, 2, false, "since"),      field(4, 5, 13, 2, false, "since_month"),
        field(5, 5, 16, 4, false, "since_year"), field(6, 6, 10, 1, true, "kind"),
        field(7, 7, 10, 30, false, "email"),     field(8, 8, 10, 3, false, "code")};
    form.fields[0].traits.help = "The surname as the member writes it";
    forms::FieldTraits& born = form.fields[1].traits;
    born.type = forms::FieldType::Date;
    born.format = "DD.MM.YYYY";
    // A date limit is the number YYYYMMDD, so 19000101 appears on the page as min="1900-01-01".
    born.min = forms::Limit{false, 19000101};
    born.max = forms::Limit{false, 20201231};
    // Only the first part carries the type and format. Each later part joins the one before it by
    // name, since_year to since_month and since_month to since, so the chain's lengths 2, 2 and 4
    // fill DD, MM and YYYY.
    form.fields[2].traits.type = forms::FieldType::Date;
    form.fields[2].traits.format = "DD.MM.YYYY";
    form.fields[3].traits.join = "since";
    form.fields[4].traits.join = "since_month";
    form.fields[5].traits.type = forms::FieldType::Choice;
    // The code is what the one-character field stores; the label only explains it, as in "A
    // (Adult)".
    form.fields[5].traits.choices = {{"J", "Junior"}, {"A", "Adult"}};
    form.fields[6].traits.type = forms::FieldType::Email;
    form.fields[7].traits.pattern = "[A-Z][0-9]{2}";
    form.fields[7].traits.help = "A letter and two digits";
    return form;
}

std::string attributeOf(const std::string& markup, const std::string& name) {
    const std::size_t start = markup.find(" " + name + "=\"");
    if (start == std::string::npos) return {};
    // Skips the space, the name, the equals sign and the opening quote: 8 characters for "value".
    // The text is returned still escaped, and a missing attribute gives the same empty text as an
    // empty one.
    const std::size_t from = start + name.size() + 3;
    return markup.substr(from, markup.find('"', from) - from);
}

// What the page's script shows: the words with the value where {value} stands.
std::string shownWords(std::string words, const std::string& value) {
    // The placeholder is 7 characters long. Words without one, such as those for a missing value,
    // come back unchanged.
    const std::size_t at = words.find("{value}");
    if (at != std::string::npos) words.replace(at, 7, value);
    return words;
}

TEST(EntryPage, InputsFitTheirType) {
    const forms::Form form = typedForm();
    const std::vector<std::string> none(form.fields.size());
    const std::string page = entryPage(form, form.screen, none, {none, {}, {}, false});
    struct Expected {
        std::string id;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Every case lists some text that must be present, because the empty markup of a missing field
    // would satisfy the absent list by itself. The select starts with an empty option so that
    // required can refuse a choice not made. A date input has no maxlength, and born is not
    // necessary, so both attributes must be absent there.
    const std::vector<Expected> cases = {
        {"field-1",
         {"<input type=\"text\"", "name=\"name\"", "maxlength=\"20\"", " required",
          "autocomplete=\"name\"", "aria-describedby=\"help-1\"",
          "<p class=\"help\" id=\"help-1\">The surname as the member writes it</p>"},
         {}},
        {"field-2",
         {"<input type=\"date\"", "name=\"born\"", "min=\"1900-01-01\"", "max=\"2020-12-31\"",
          "data-format=\"DD.MM.YYYY\"", "autocomplete=\"off\""},
         {" required", "maxlength"}},
        // A date of three parts stays as its parts.
        {"field-3", {"<input type=\"text\"", "name=\"since\"", "maxlength=\"2\""}, {"min="}},
        {"field-4", {"<input type=\"text\"", "name=\"since_month\""}, {}},
        {"field-6",
         {"<select id=\"field-6\" name=\"kind\" required", "<option value=\"\"></option>",
          "<option value=\"A\">A (Adult)</option>", "</select>"},
         {"<input"}},
        {"field-7", {"<input type=\"email\"", "autocomplete=\"email\""}, {}},
        {"field-8", {"pattern=\"[A-Z][0-9]{2}\"", "aria-describedby=\"help-8\""}, {}},
    };
    for (const Expected& expected : cases) {
        const std::string markup = fieldMarkup(page, expected.id);
        for (const std::string& text : expected.present) {
            EXPECT_NE(markup.find(text), std::string::npos) << expected.id << ": " << text << "\n"
                                                            << markup;
        }
        for (const std::string& text : expected.absent) {
            EXPECT_EQ(markup.find(text), std::string::npos) << expected.id << ": " << text << "\n"
                                                            << markup;
        }
    }
}

TEST(EntryPage, TypedConstraintsSayTheCheckersWords) {
    const forms::Form form = typedForm();
    const std::vector<std::string> none(form.fields.size());
    const std::string page = entryPage(form, form.screen, none, {none, {}, {}, false});
    struct Case {
        std::size_t field;
        std::string attribute;
        std::string value;  // as the script shows it
    };
    // The dates lie one day outside the limits on either side, "ann@" lacks a domain, and "a12"
    // starts with a small letter where the pattern wants a capital. The field here is an index,
    // not a number.
    const std::vector<Case> cases = {
        {0, "data-missing", ""}, {1, "data-under", "31.12.1899"}, {1, "data-over", "01.01.2021"},
        {5, "data-missing", ""}, {6, "data-mismatch", "ann@"},    {7, "data-mismatch", "a12"},
    };
    for (const Case& c : cases) {
        const forms::Field& field = form.fields[c.field];
        const ValueCheck server = checkValue(field, c.value, field.length, 20240101);
        // Shows that the checker does refuse the value, and must stop the test if not, as the
        // refusal is dereferenced below.
        ASSERT_TRUE(server.refusal) << c.attribute << " " << c.value;
        const std::string words =
            attributeOf(fieldMarkup(page, "field-" + std::to_string(c.field + 1)), c.attribute);
        // The words in the attribute are already escaped, so the value is escaped before it goes
        // in, and the server's whole refusal is escaped to match.
        EXPECT_EQ(shownWords(words, escapeHtml(c.value)), escapeHtml(*server.refusal))
            << c.attribute;
    }
}

TEST(EntryPage, DateInputHoldsIsoAndRefusalIsDescribed) {
    const forms::Form form = typedForm();
    std::vector<std::string> values(form.fields.size());
    values[1] = "01.01.1850";  // as the server checked it, in the field's format
    std::vector<std::string> problems(form.fields.size());
    problems[0] = "Name must be filled in.";
    problems[1] = "Born: 01.01.1850 is before 01.01.1900, the earliest it takes";
    const std::string page = entryPage(form, form.screen, values, {values, problems, {}, false});
    // A date input accepts only YYYY-MM-DD as its value, so the page must convert from the field's
    // format. The refused date is kept although it is before min, so the user sees what to
    // correct.
    EXPECT_EQ(attributeOf(fieldMarkup(page, "field-2"), "value"), "1850-01-01");
    // Name has both help and a problem, so both ids are listed, help first, separated by a space.
    // Born has no help and lists its problem alone.
    EXPECT_EQ(attributeOf(fieldMarkup(page, "field-1"), "aria-describedby"), "help-1 problem-1");
    EXPECT_EQ(attributeOf(fieldMarkup(page, "field-2"), "aria-describedby"), "problem-2");
}

}  // namespace
}  // namespace kit
