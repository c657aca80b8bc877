// The web page of a form: escaping of the files' text and the attributes of its inputs.

#include "kit/export/html_export.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/export/entry_page.h"
#include "tests/support/text_count.h"

namespace {

using testsupport::occurrences;

// Fills the screen with < so that a cell written without escaping would show up as markup, and
// names the form F<1> to put the title to the same test. Every cell has the one attribute 0x17.
forms::Form formWithField(forms::Field field) {
    forms::Form form;
    form.name = "F<1>";
    for (std::size_t i = 0; i < form.screen.size(); i += 2) {
        form.screen[i] = '<';
        form.screen[i + 1] = 0x17;
    }
    form.fields.push_back(std::move(field));
    return form;
}

// The special characters sit between plain letters, so a lost or reordered neighbour fails the
// test as well.
TEST(HtmlExport, EscapesEveryCharacterThatEndsTextOrAttribute) {
    EXPECT_EQ(kit::escapeHtml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    EXPECT_EQ(kit::escapeHtml("plain text"), "plain text");
}

// The label and the default value try to close their attribute with a quote and open a tag. The
// counts show that no such tag got through, and the finds show that the text is still there in
// escaped form.
TEST(HtmlExport, FileTextNeverBecomesMarkup) {
    // After the field's first number come its row, column and length; the two flags are numeric,
    // then necessary.
    const forms::Form form = formWithField(
        {1, 4, 22, 30, false, false, "A \"x\" & <b>", "\"><img src=x onerror=alert(1)>", {}});
    const std::string page = kit::htmlPage(form, form.screen, true);

    EXPECT_EQ(occurrences(page, "<img"), 0u);
    EXPECT_EQ(occurrences(page, "<b>"), 0u);
    EXPECT_NE(page.find("value=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\""),
              std::string::npos);
    EXPECT_NE(page.find("name=\"A &quot;x&quot; &amp; &lt;b&gt;\""), std::string::npos);
    EXPECT_NE(page.find("<title>F&lt;1&gt;</title>"), std::string::npos);
    // The 2000 cells give one each, and the label's < appears twice, in name and aria-label. The
    // value and the title add one each, which makes 2004.
    EXPECT_EQ(occurrences(page, "&lt;"), 80u * 25u + 4u);  // screen, name, aria-label, value, title
}

// The first find spans several attributes, so it fixes their order as well as their values; a
// change of order in fieldInput has to be made here too.
TEST(HtmlExport, InputsCarryTheFieldsProperties) {
    const forms::Form numeric = formWithField({1, 2, 5, 8, true, true, "Limit", "12", {}});
    const std::string page = kit::htmlPage(numeric, numeric.screen, true);
    EXPECT_NE(page.find("maxlength=\"8\" size=\"8\" value=\"12\" required inputmode=\"decimal\" "
                        "pattern="),
              std::string::npos);
    // Column 5 lies 4 cells from the left edge, and row 2 lies one row of 18 pixels down.
    EXPECT_NE(page.find("style=\"left:4ch;top:18px;width:8ch\""), std::string::npos);

    // With both flags off neither attribute may appear, and without inputs the same form draws no
    // input at all.
    const forms::Form text = formWithField({1, 2, 5, 8, false, false, "Name", "", {}});
    const std::string plain = kit::htmlPage(text, text.screen, true);
    EXPECT_EQ(occurrences(plain, "required"), 0u);
    EXPECT_EQ(occurrences(plain, "inputmode"), 0u);
    EXPECT_EQ(occurrences(kit::htmlPage(text, text.screen, false), "<input"), 0u);
}

// The typed values must win over the defaults: Limit shows 1O0, with a letter O in it, and not its
// default 12. Only Limit has a problem text, so only its input may be marked.
TEST(HtmlExport, EntryPageKeepsValuesAndNamesEachProblem) {
    forms::Form form = formWithField({1, 2, 5, 8, true, false, "Limit", "12", {}});
    form.fields.push_back({2, 3, 5, 8, false, true, "Name", "", {}});
    const std::string page =
        kit::entryPage(form, form.screen, {"12", ""},
                       {{"1O0", "<b>Ann</b>"}, {"Limit must be a number.", ""}, "Look below"});

    EXPECT_EQ(occurrences(page, "<form method=\"post\">"), 1u);
    EXPECT_EQ(occurrences(page, "<button type=\"submit\">"), 1u);
    EXPECT_EQ(occurrences(page, "<button"), 1u);
    EXPECT_NE(page.find("value=\"1O0\""), std::string::npos);
    EXPECT_NE(page.find("value=\"&lt;b&gt;Ann&lt;/b&gt;\""), std::string::npos);
    // The two counts belong together: one marked input has the description, and there is no second
    // marked input without it.
    EXPECT_EQ(occurrences(page, "aria-invalid=\"true\" aria-describedby=\"problem-1\""), 1u);
    EXPECT_EQ(occurrences(page, "aria-invalid=\"true\""), 1u);
    EXPECT_NE(page.find("<div class=\"messages\" role=\"status\"><p>Look below</p></div>"),
              std::string::npos);
    EXPECT_EQ(occurrences(page, "<p id=\"problem-1\">Limit must be a number.</p>"), 1u);
    // The last input comes before the first button, so the button follows all the fields.
    EXPECT_LT(page.rfind("<input"), page.find("<button"));

    // The exported page is made from the same form and must hold none of the parts that belong to
    // the entry page.
    const std::string exported = kit::htmlPage(form, form.screen, true);
    for (const char* part : {"method=", "<button", "aria-invalid", "problem-", "messages"}) {
        EXPECT_EQ(occurrences(exported, part), 0u) << part;
    }
}

}  // namespace

namespace {

// Covers a decimal, a choice and an email field on one page. The amount and the email are flagged
// numeric as well, to show that the traits take the place of the plain number pattern.
TEST(HtmlExport, TypedInputsTellTheBrowserWhatTheyTake) {
    forms::Field amount{1, 2, 5, 8, true, false, "Amount", "", {}};
    amount.traits.given = true;
    amount.traits.type = forms::FieldType::Decimal;
    amount.traits.help = "In pounds <and> pence";
    forms::Form form = formWithField(amount);
    forms::Field kind{2, 3, 5, 1, false, false, "Kind", "", {}};
    kind.traits.given = true;
    kind.traits.type = forms::FieldType::Choice;
    kind.traits.choices = {{"J", "Junior"}, {"A", "\"Adult\""}};
    form.fields.push_back(kind);
    forms::Field email{3, 4, 5, 20, true, false, "Email", "", {}};
    email.traits.given = true;
    email.traits.type = forms::FieldType::Email;
    form.fields.push_back(email);
    const std::string page = kit::htmlPage(form, form.screen, true);
    // At most two digits may follow the point: 12. and 12.34 and .5 fit the pattern, 12.345 does
    // not. The help text becomes the title, escaped like other text.
    EXPECT_NE(
        page.find("inputmode=\"decimal\" pattern=\"[+\\-]?([0-9]+([.][0-9]{0,2})?|[.][0-9]{1,2})\""
                  " title=\"In pounds &lt;and&gt; pence\""),
        std::string::npos)
        << page;
    // The name in list must equal the id of the datalist, or the browser offers no choices.
    EXPECT_NE(page.find(" list=\"choices-2\""), std::string::npos);
    EXPECT_NE(page.find("<datalist id=\"choices-2\"><option value=\"J\">Junior</option>"
                        "<option value=\"A\">&quot;Adult&quot;</option></datalist>"),
              std::string::npos);
    // The type governs, not the .DEF's numeric flag.
    EXPECT_NE(page.find("<input type=\"email\" name=\"Email\" aria-label=\"Email\" maxlength=\"20\""
                        " size=\"20\" value=\"\" class="),
              std::string::npos);
}

}  // namespace
