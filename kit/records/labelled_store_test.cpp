#include "kit/records/labelled_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/records/record_store.h"
#include "tests/support/labelled_form.h"
#include "tests/support/process_run.h"
#include "tests/support/sqlite_rows.h"

namespace kit {
namespace {

using testsupport::executeSql;
using testsupport::queryRows;
using testsupport::ScratchDirectory;
using Rows = testsupport::SqlRows;
using Values = std::vector<std::string>;

// A table of labels an earlier version made, read through the form that now has a field
// table: a name, a date of three joined parts and a decimal.
struct LabelledTableTest : ::testing::Test {
    ScratchDirectory scratch;
    std::filesystem::path path = scratch.path / "club.db";
    forms::Form form =
        testsupport::formWithLabels({"Name", "Since", "Since 2", "Since 3", "Amount paid"});
    RecordStore store;

    LabelledTableTest() {
        form.baseName = "club";
        form.typed = true;
        const char* const names[] = {"name", "since", "since_month", "since_year", "amount_paid"};
        const int lengths[] = {10, 2, 2, 4, 8};
        for (std::size_t i = 0; i < form.fields.size(); ++i) {
            form.fields[i].length = lengths[i];
            form.fields[i].traits.given = true;
            form.fields[i].traits.name = names[i];
        }
        form.fields[1].traits.type = forms::FieldType::Date;
        form.fields[1].traits.format = "DD.MM.YYYY";
        form.fields[2].traits.join = "since";
        form.fields[3].traits.join = "since";
        form.fields[4].traits.type = forms::FieldType::Decimal;
        form.fields[4].traits.places = 2;
        form.fields[4].traits.decimalComma = true;
    }
    ~LabelledTableTest() override { closeRecordStore(store); }

    void SetUp() override {
        ASSERT_EQ(executeSql(path,
                             "CREATE TABLE club (\"Name\" TEXT, \"Since\" TEXT, \"Since 2\" TEXT, "
                             "\"Since 3\" TEXT, \"Amount paid\" TEXT);"
                             "INSERT INTO club VALUES ('Nowak', '01', '03', '2010', '5');"),
                  "");
        OutputChoice choice;
        choice.path = path.string();
        ASSERT_EQ(openRecordStore(store, choice, form, StoreAccess::Write), std::nullopt);
    }

    Record readBack() {
        Record shown;
        EXPECT_EQ(readRecords(store,
                              [&shown](RecordId, const Record& record) {
                                  shown = record;
                                  return false;
                              }),
                  std::nullopt);
        return shown;
    }
    Rows stored() { return queryRows(path, "SELECT * FROM club"); }
};

TEST_F(LabelledTableTest, ChangedByTheFieldsTextsAsStillShown) {
    const Record shown = readBack();
    ASSERT_EQ(shown.values, (Values{"Nowak", "2010-03-01", "5.00"}));
    // Refused by the form's checker: nothing written.
    const ChangeResult refused =
        changeRecord(store, {1}, shown, Record{{"Nowak", "31", "02", "2027", "5"}});
    EXPECT_NE(refused.failure, std::nullopt);
    EXPECT_FALSE(refused.changedMeanwhile);
    EXPECT_EQ(stored(), (Rows{{"Nowak", "01", "03", "2010", "5"}}));
    // Written a text a label, as a write of these fields' texts would be.
    ASSERT_EQ(changeRecord(store, {1}, shown, Record{{"Nowak", "02", "04", "2026", "7,5"}}).failure,
              std::nullopt);
    EXPECT_EQ(stored(), (Rows{{"Nowak", "02", "04", "2026", "7,5"}}));
    EXPECT_EQ(readBack().values, (Values{"Nowak", "2026-04-02", "7.50"}));
    // The record read first is no more as stored: the change is refused, the record shown now.
    const ChangeResult again =
        changeRecord(store, {1}, shown, Record{{"Nowak", "01", "03", "2010", "1"}});
    EXPECT_EQ(again.failure, std::string(CHANGED_MEANWHILE));
    ASSERT_TRUE(again.now.has_value());
    EXPECT_EQ(again.now->values, (Values{"Nowak", "2026-04-02", "7.50"}));
    EXPECT_EQ(deleteRecord(store, {1}, shown).failure, std::string(CHANGED_MEANWHILE));
    EXPECT_EQ(stored(), (Rows{{"Nowak", "02", "04", "2026", "7,5"}}));
}

TEST_F(LabelledTableTest, DeletedOnlyAsStillShown) {
    const Record shown = readBack();
    ASSERT_EQ(executeSql(path, "UPDATE club SET \"Since 2\" = '04'"), "");
    const ChangeResult meanwhile = deleteRecord(store, {1}, shown);
    EXPECT_EQ(meanwhile.failure, std::string(CHANGED_MEANWHILE));
    ASSERT_TRUE(meanwhile.now.has_value());
    EXPECT_EQ(meanwhile.now->values, (Values{"Nowak", "2010-04-01", "5.00"}));
    EXPECT_EQ(deleteRecord(store, {1}, *meanwhile.now).failure, std::nullopt);
    EXPECT_EQ(stored(), Rows{});
    EXPECT_EQ(queryRows(path, "SELECT id, kind, old_values FROM club_changes"),
              (Rows{{"1", "delete",
                     R"({"Name":"Nowak","Since":"01","Since 2":"04","Since 3":"2010",)"
                     R"("Amount paid":"5"})"}}));
    EXPECT_EQ(deleteRecord(store, {1}, shown).failure, std::string(DELETED_MEANWHILE));
}

}  // namespace
}  // namespace kit
