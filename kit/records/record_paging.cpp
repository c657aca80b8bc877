/*
 * Answers a page of a query for a store that can only be read from its first record on: each
 * record read is checked against the page's bound and the query, and the matches go to the
 * caller's visitor in the order the page asks for.
 */
#include "kit/records/record_paging.h"

#include <deque>
#include <utility>

namespace kit {

Failure findInRecordsRead(const std::function<Failure(const RecordVisitor&)>& read,
                          const RecordQuery& query, const RecordPage& page,
                          const RecordVisitor& visit) {
    using From = RecordPage::From;
    if (page.limit == 0) return std::nullopt;
    if (page.from == From::First || page.from == From::After) {
        const std::int64_t after = page.from == From::After ? page.id.number : INT64_MIN;
        std::size_t given = 0;
        return read([&](RecordId id, const Record& record) {
            if (id.number <= after || !queryHolds(query, id.number, record)) return true;
            // With a limit of 2, the second match makes given 2 and the reading stops there.
            return visit(id, record) && ++given < page.limit;
        });
    }
    // Backwards: the last page.limit found before page.id, then handed over last first.
    const std::int64_t before = page.from == From::Before ? page.id.number : INT64_MAX;
    std::deque<std::pair<RecordId, Record>> kept;
    if (Failure failure = read([&](RecordId id, const Record& record) {
            // Stopping here relies on read giving identities in rising order.
            if (id.number >= before) return false;
            if (!queryHolds(query, id.number, record)) return true;
            kept.emplace_back(id, record);
            // Before 10 with limit 2 and matches 3, 5 and 8: 3 is dropped, and 8 then 5 are handed
            // over.
            if (kept.size() > page.limit) kept.pop_front();
            return true;
        })) {
        return failure;
    }
    for (auto found = kept.rbegin(); found != kept.rend(); ++found) {
        if (!visit(found->first, found->second)) break;
    }
    return std::nullopt;
}

}  // namespace kit
