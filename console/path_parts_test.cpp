/*
 * Runs extensionOf over a table of paths, comparing extensions exactly, letter case included.
 */
#include "console/path_parts.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(PathParts, ExtensionOfTheLastPart) {
    // For "dir.png/" the part after the last slash is empty, so the directory's dot gives no
    // extension.
    const struct {
        std::string_view path;
        std::string_view extension;
    } cases[] = {
        {"club.db", "db"},      {"dir/club.DB", "DB"}, {"x.tar.gz", "gz"},     {".csv", "csv"},
        {"dir.d/club", ""},     {"club", ""},          {"club.", ""},          {"", ""},
        {"a/b.c/d.png", "png"}, {"dir.png/", ""},      {"s\\FORM.bin", "bin"},
    };
    for (const auto& c : cases) EXPECT_EQ(extensionOf(c.path), c.extension) << c.path;
}

}  // namespace
}  // namespace console
