// Find and paging on a million-record SQLite table through the store face, as fill's Find
// and Browse would use them: a Find (its first page and the count of what it found) by an
// id range, by an indexed field's exact value and by a part of a text over the whole table
// (no index helps it), and PgDn within the results (the next record by keyset). Prints the
// median milliseconds of each over the runs, and the peak memory. Not part of the tests.
// Usage: record_find DIRECTORY [RUNS]   (default: 15 runs; the table is made once, in
// DIRECTORY/find.db, and kept for the next run)
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/records/record_store.h"

namespace {

constexpr int RECORDS = 1'000'000;
constexpr int BATCH = 10'000;
// One record in this many has the surname looked for.
constexpr int KOWALSKI_EVERY = 1000;

using Clock = std::chrono::steady_clock;

forms::Form benchForm() {
    forms::Form form;
    form.baseName = "member";
    for (const char* label : {"Surname", "First name", "Amount paid", "City"}) {
        forms::Field field;
        field.label = label;
        field.numeric = std::string(label) == "Amount paid";
        form.fields.push_back(field);
    }
    return form;
}

const char* const CITIES[] = {"Kraków", "Łódź", "Gdańsk", "Wrocław", "Poznań", "Köln"};

kit::Record recordNumber(int i) {
    const std::string surname =
        i % KOWALSKI_EVERY == 0 ? "Kowalski" : "Nowak-" + std::to_string(i * 7919 % RECORDS);
    return {{surname, "Anna " + std::to_string(i % 97), std::to_string(i % 500) + ".50",
             CITIES[i % 6]}};
}

void check(const kit::Failure& failure, const char* what) {
    if (!failure) return;
    std::fprintf(stderr, "record_find: %s: %s\n", what, failure->c_str());
    std::exit(1);
}

// Makes the table and its one index but SQLite's rowid: the index of "Surname".
void makeTable(const std::string& path, const forms::Form& form) {
    kit::OutputChoice choice;
    choice.path = path;
    kit::RecordStore store;
    check(kit::openRecordStore(store, choice, form, kit::StoreAccess::Write), "open");
    std::vector<kit::Record> batch;
    for (int i = 1; i <= RECORDS; ++i) {
        batch.push_back(recordNumber(i));
        if (batch.size() == BATCH) {
            check(kit::writeRecords(store, batch), "write");
            batch.clear();
        }
    }
    kit::closeRecordStore(store);
    sqlite3* connection = nullptr;
    sqlite3_open(path.c_str(), &connection);
    char* error = nullptr;
    if (sqlite3_exec(connection, "CREATE INDEX member_surname ON member (\"Surname\")", nullptr,
                     nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "record_find: index: %s\n", error);
        std::exit(1);
    }
    sqlite3_close(connection);
}

double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

kit::RecordQuery queryOf(const forms::Form& form, std::optional<std::size_t> field,
                         const std::string& criterion) {
    kit::RecordQuery query;
    check(kit::addCriterion(query, field, kit::criterionField(form, field), criterion),
          "criterion");
    return query;
}

struct Shown {
    kit::RecordId id;
    std::int64_t found = 0;
};

// A Find as Browse starts it: the first record found and the count of all found.
Shown find(kit::RecordStore& store, const kit::RecordQuery& query) {
    Shown shown;
    check(kit::findRecords(store, query, {kit::RecordPage::From::First, {}, 1},
                           [&shown](kit::RecordId id, const kit::Record&) {
                               shown.id = id;
                               return true;
                           }),
          "find");
    check(kit::countRecords(store, query, shown.found), "count");
    return shown;
}

// PgDn: the next record found after the one shown.
kit::RecordId next(kit::RecordStore& store, const kit::RecordQuery& query, kit::RecordId from) {
    kit::RecordId after = from;
    check(kit::findRecords(store, query, {kit::RecordPage::From::After, from, 1},
                           [&after](kit::RecordId id, const kit::Record&) {
                               after = id;
                               return true;
                           }),
          "next");
    return after;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: record_find DIRECTORY [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::string path = (std::filesystem::path(argv[1]) / "find.db").string();
    const forms::Form form = benchForm();
    if (!std::filesystem::exists(path)) {
        const auto start = Clock::now();
        makeTable(path, form);
        std::printf("made %d records in %.1f s, index member_surname on \"Surname\"\n", RECORDS,
                    std::chrono::duration<double>(Clock::now() - start).count());
    }
    kit::OutputChoice choice;
    choice.path = path;
    kit::RecordStore store;
    check(kit::openRecordStore(store, choice, form, kit::StoreAccess::Read), "open");

    const struct {
        const char* title;
        kit::RecordQuery query;
        double target;
    } finds[] = {
        {"Find id=500000..500999", queryOf(form, std::nullopt, "500000..500999"), 50},
        {"Find Surname=Kowalski (indexed)", queryOf(form, 0, "Kowalski"), 50},
        {"Find Surname=~OWALS (whole table)", queryOf(form, 0, "~OWALS"), 1000},
        {"Find City=~łódź (whole table)", queryOf(form, 3, "~ŁÓDŹ"), 1000},
    };
    std::printf("%-36s %10s %10s %12s %10s\n", "", "found", "Find ms", "PgDn ms", "target");
    for (const auto& test : finds) {
        Shown shown;
        const double findMs = medianMilliseconds(runs, [&] { shown = find(store, test.query); });
        // PgDn through the results from the first, one record a key.
        kit::RecordId at = shown.id;
        const double nextMs =
            medianMilliseconds(runs * 20, [&] { at = next(store, test.query, at); });
        std::printf("%-36s %10lld %10.2f %12.4f %7.0f ms / 1 ms\n", test.title,
                    static_cast<long long>(shown.found), findMs, nextMs, test.target);
    }
    kit::closeRecordStore(store);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
