/*
 * Checks ownFileRefusal against real files: each table row pairs a form name and an output name
 * with the exact refusal text, empty when the output is no file of the form. The fixture makes a
 * scratch directory current so that the rows' relative names reach its files, and restores the old
 * one after the test.
 */
#include "kit/form_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

const std::string IMAGE = "that is the form's own image file";
const std::string FIELDS = "that is the form's own field file";

// A scratch directory made current: the form Forms/FORM with its links, Forms/NEW without a
// .DEF, and Alias, a link to Forms.
class FormNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(scratch.path);
        fs::create_directory("Forms");
        for (const char* name : {"Forms/FORM.SCR", "Forms/FORM.DEF", "Forms/NEW.SCR",
                                 "Forms/other.jsonl", "FORM.DEF"}) {
            std::ofstream(name) << name;
        }
        // A hard link shares its target's inode, so link.jsonl counts as the field file despite
        // its unrelated name.
        fs::create_hard_link("Forms/FORM.DEF", "Forms/link.jsonl");
        // The target is relative to the link's own directory, so this points at Forms/FORM.SCR.
        fs::create_symlink("FORM.SCR", "Forms/image.txt");
        fs::create_directory_symlink("Forms", "Alias");
    }
    // Runs before scratch is destroyed, so the process has already left that directory.
    void TearDown() override { fs::current_path(previous); }

    testsupport::ScratchDirectory scratch;
    fs::path previous;
};

TEST_F(FormNamesTest, OwnFilesByNameAndByInode) {
    struct Case {
        const char* form;
        const char* output;
        std::string refusal;
    };
    // With no NEW.DEF on disk there is no inode to compare, so directories and last parts decide:
    // Alias/NEW.DEF matches through the link to Forms, while plain NEW.DEF lies in another
    // directory.
    const Case cases[] = {
        {"Forms/FORM", "Forms/FORM.DEF", FIELDS},
        {"Forms/FORM", "forms/form.def", FIELDS},
        {"forms\\form.scr", "./Forms/FORM.DEF", FIELDS},
        {"Forms/FORM", "Forms//FORM.DEF", FIELDS},
        {"Forms/FORM", "Forms/FORM.SCR", IMAGE},
        {"Forms/FORM.DEF", "Forms\\form.Scr", IMAGE},
        {"Forms/FORM", "Forms/link.jsonl", FIELDS},
        {"Forms/FORM", "Forms/image.txt", IMAGE},
        {"Forms/FORM", "Alias/FORM.DEF", FIELDS},
        {"Alias/FORM", "Forms/../Forms/FORM.SCR", IMAGE},
        // The .DEF a form without fields would have, not made yet.
        {"Forms/NEW", "Forms/new.def", FIELDS},
        {"Forms/NEW", "Alias/NEW.DEF", FIELDS},
        {"Forms/NEW", "NEW.DEF", ""},
        {"Forms/FORM", "FORM.DEF", ""},
        {"Forms/FORM", "Forms/other.jsonl", ""},
        {"Forms/FORM", "Forms/FORM.jsonl", ""},
        {"Forms/FORM", "Forms/FORM.DEF.bak", ""},
        {"Forms/FORM", "/dev/null", ""},
        {"Forms/FORM", "Nowhere/FORM.DEF", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ownFileRefusal(c.form, c.output), c.refusal) << c.form << " " << c.output;
    }
}

}  // namespace
}  // namespace kit
