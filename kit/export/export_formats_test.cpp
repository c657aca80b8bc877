// The export formats: which extension names which, and the content of the plain formats.

#include "kit/export/export_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A screen of blanks in 07h with a few cells set.
forms::Form smallForm() {
    forms::Form form;
    form.name = "SMALL";
    for (std::size_t i = 0; i < form.screen.size(); i += 2) {
        form.screen[i] = 0x20;
        form.screen[i + 1] = 0x07;
    }
    form.screen[0] = 0x01;     // row 1, column 1: the smiling face
    form.screen[2] = 0x7F;     // row 1, column 2: the house
    form.screen[4] = 0x00;     // row 1, column 3: shows as a blank
    form.screen[160] = 0xBA;   // row 2, column 1: the double vertical line
    form.screen[3998] = 'Z';   // row 25, column 80
    form.screen[3999] = 0x9E;  // with the blink bit
    form.fields.push_back({1, 2, 3, 4, false, true, "Name", "Bo", {}});
    return form;
}

TEST(ExportFormat, ExtensionOfTheLastPartNamesTheFormat) {
    const struct {
        const char* output;
        std::string_view extension;  // of the format found; empty for none
    } cases[] = {
        {"form.png", ".png"},    {"OUT.PNG", ".png"}, {"a/b.html", ".html"}, {"x.y.TxT", ".txt"},
        {"s\\FORM.bin", ".bin"}, {"form.htm", ""},    {"form.jpeg", ""},     {"form", ""},
        {"dir.png/form", ""},    {"form.png.gz", ""}, {"form.", ""},
    };
    for (const auto& c : cases) {
        const kit::ExportFormat* format = kit::formatForOutput(c.output);
        EXPECT_EQ(format != nullptr ? format->extension : "", c.extension) << c.output;
    }
}

TEST(ExportFormat, BinaryIsTheImageAsStoredWithoutFieldColours) {
    const forms::Form form = smallForm();
    const kit::ExportFormat* binary = kit::formatForOutput("x.bin");
    ASSERT_NE(binary, nullptr);
    const kit::ExportContent content = binary->write(form, true);
    EXPECT_EQ(content.bytes, std::string(form.screen.begin(), form.screen.end()));
    EXPECT_EQ(content.bytes.size(), 4000u);
}

TEST(ExportFormat, PngIsMadeOfTheScreen) {
    const kit::ExportFormat* png = kit::formatForOutput("x.png");
    ASSERT_NE(png, nullptr);
    const kit::ExportContent content = png->write(smallForm(), true);
    EXPECT_EQ(content.error, "");
    ASSERT_GT(content.bytes.size(), 24u);
    EXPECT_EQ(content.bytes.substr(1, 3), "PNG");
}

}  // namespace
