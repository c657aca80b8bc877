#include "kit/records/labelled_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/records/calendar_date.h"
#include "kit/records/record_criteria.h"
#include "kit/records/typed_record.h"

namespace kit {

namespace {

// The form with its fields' limits taken away: what a value is, not whether it may be kept.
forms::Form unboundedForm(const forms::Form& form) {
    forms::Form unbounded = form;
    for (forms::Field& field : unbounded.fields) {
        field.necessary = false;
        field.traits.min.reset();
        field.traits.max.reset();
        field.traits.pattern.clear();
    }
    return unbounded;
}

// What the store of labels did before it was shown by the form's values.
struct LabelledStore {
    forms::Form form;       // the form, its limits taken away
    forms::Form checkedBy;  // the form as it is, whose checker takes a changed record
    std::function<Failure(const RecordVisitor&)> read;
    std::function<Failure(const RecordQuery&, const RecordPage&, const RecordVisitor&)> find;
    std::function<ChangeResult(RecordId, const Record& shown, const Record& changed)> change;
    std::function<ChangeResult(RecordId, const Record& shown)> remove;
};

// The record stored (one text a label) as the form's values: the parts of a joined value
// made one, each as the form, whose limits are taken away, keeps it where its type takes it,
// else as stored.
Record valuesOf(const forms::Form& unbounded, const Record& stored) {
    const std::vector<RecordColumn> columns = recordColumns(unbounded);
    const CheckedRecord checked = checkRecordColumns(unbounded, stored.values, today());
    Record record;
    record.token = stored.token;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        bool refused = c >= checked.values.size();
        for (const CheckedRecord::Problem& problem : checked.problems) {
            refused = refused || problem.field == columns[c].field;
        }
        record.values.push_back(refused ? joinedText(unbounded, columns[c], stored.values)
                                        : checked.values[c]);
    }
    return record;
}

// The record stored under that identity, one text a label; none when it is gone.
Failure storedRecord(const LabelledStore& state, RecordId id, std::optional<Record>& stored) {
    stored.reset();
    const auto keep = [&stored, id](RecordId found, const Record& record) {
        if (found.number != id.number) return true;
        stored = record;
        return false;
    };
    if (!state.find) return state.read(keep);
    RecordQuery query;
    if (Failure why = addCriterion(query, std::nullopt, {}, std::to_string(id.number))) return why;
    return state.find(query, {}, keep);
}

// The change or delete of the record stored, applied only while it still reads as shown.
ChangeResult applyToStored(const LabelledStore& state, RecordId id, const Record& shown,
                           const Record* changed) {
    std::optional<Record> stored;
    if (Failure why = storedRecord(state, id, stored)) return changeNotWritten(*why);
    if (!stored || valuesOf(state.form, *stored).values != shown.values) {
        ChangeResult meanwhile;
        meanwhile.changedMeanwhile = true;
        if (stored) meanwhile.now = valuesOf(state.form, *stored);
        meanwhile.failure = std::string(stored ? CHANGED_MEANWHILE : DELETED_MEANWHILE);
        return meanwhile;
    }
    if (changed != nullptr) {
        const CheckedRecord checked = checkRecordColumns(state.checkedBy, changed->values, today());
        if (!checked.problems.empty()) return changeNotWritten(checked.problems.front().message);
    }
    ChangeResult result =
        changed != nullptr ? state.change(id, *stored, *changed) : state.remove(id, *stored);
    if (result.now) result.now = valuesOf(state.form, *result.now);
    return result;
}

}  // namespace

void presentByColumns(RecordStore& store, const forms::Form& form) {
    if (!store.read) return;
    auto state = std::make_shared<LabelledStore>(LabelledStore{
        unboundedForm(form), form, store.read, store.find, store.change, store.remove});
    // Found and counted on the records as shown: a query of the store's own would name its
    // columns of labels by the places of the form's values.
    store.find = {};
    store.count = {};
    store.read = [state](const RecordVisitor& visit) {
        return state->read([&](RecordId id, const Record& stored) {
            return visit(id, valuesOf(state->form, stored));
        });
    };
    if (state->change) {
        store.change = [state](RecordId id, const Record& shown, const Record& changed) {
            return applyToStored(*state, id, shown, &changed);
        };
    }
    if (state->remove) {
        store.remove = [state](RecordId id, const Record& shown) {
            return applyToStored(*state, id, shown, nullptr);
        };
    }
}

}  // namespace kit
