// The web page of a form: escaping of the files' text and the attributes of its inputs.

#include "kit/html_export.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A form whose cells all hold < in the one attribute 17h: a cell written without escaping would
// add markup, and since the background never changes, no input gets a background-image.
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

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping occurrences would count too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(HtmlExport, EscapesEveryCharacterThatEndsTextOrAttribute) {
    EXPECT_EQ(kit::escapeHtml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    EXPECT_EQ(kit::escapeHtml("plain text"), "plain text");
}

TEST(HtmlExport, FileTextNeverBecomesMarkup) {
    const forms::Form form = formWithField(
        {1, 4, 22, 30, false, false, "A \"x\" & <b>", "\"><img src=x onerror=alert(1)>"});
    const std::string page = kit::htmlPage(form, form.screen, true);

    EXPECT_EQ(occurrences(page, "<img"), 0u);
    EXPECT_EQ(occurrences(page, "<b>"), 0u);
    EXPECT_NE(page.find("value=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\""),
              std::string::npos);
    EXPECT_NE(page.find("name=\"A &quot;x&quot; &amp; &lt;b&gt;\""), std::string::npos);
    EXPECT_NE(page.find("<title>F&lt;1&gt;</title>"), std::string::npos);
    // Each cell gives one, 2000 in all. The label's one < counts twice, as name and aria-label
    // both carry it, and the value and the title add one each: 2 + 1 + 1 = 4.
    EXPECT_EQ(occurrences(page, "&lt;"), 80u * 25u + 4u);  // screen, name, aria-label, value, title
}

TEST(HtmlExport, InputsCarryTheFieldsProperties) {
    const forms::Form numeric = formWithField({1, 2, 5, 8, true, true, "Limit", "12"});
    const std::string page = kit::htmlPage(numeric, numeric.screen, true);
    EXPECT_NE(page.find("maxlength=\"8\" size=\"8\" value=\"12\" required inputmode=\"decimal\" "
                        "pattern="),
              std::string::npos);
    // Column 5 gives 5 - 1 = 4ch and row 2 gives (2 - 1) * 18 = 18px. The quote straight after 8ch
    // also shows that no background-image follows.
    EXPECT_NE(page.find("style=\"left:4ch;top:18px;width:8ch\""), std::string::npos);

    const forms::Form text = formWithField({1, 2, 5, 8, false, false, "Name", ""});
    const std::string plain = kit::htmlPage(text, text.screen, true);
    // The whole page is searched, which works because the style sheet contains neither word.
    EXPECT_EQ(occurrences(plain, "required"), 0u);
    EXPECT_EQ(occurrences(plain, "inputmode"), 0u);
    EXPECT_EQ(occurrences(kit::htmlPage(text, text.screen, false), "<input"), 0u);
}

}  // namespace
