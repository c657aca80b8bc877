/*
 * Compares labels and column names through the one key columnKey gives, so all the checks agree on
 * which names are equal. A check stops at the first conflict and returns a sentence for it, or
 * nothing when the names fit. The messages quote names as they were spelled, not the upper-cased
 * key.
 */
#include "kit/records/table_columns.h"

#include <algorithm>
#include <map>

#include "console/ascii.h"
#include "kit/cli/diagnostics.h"

namespace kit {

std::string columnKey(std::string_view name) {
    return console::upperAscii(std::string(name));
}

Failure labelClash(const std::vector<std::string>& labels) {
    std::map<std::string, const std::string*> seen;
    for (const std::string& label : labels) {
        // The map keeps the first label with a key, and a later one finds it. After "Name", the
        // label "NAME" is not added and found points at "Name", so the message can show both
        // spellings.
        const auto [found, added] = seen.emplace(columnKey(label), &label);
        if (added) continue;
        if (*found->second == label) {
            return "the label " + quotedName(label) + " names two fields";
        }
        return "the labels " + quotedName(*found->second) + " and " + quotedName(label) +
               " differ only in case, as two columns of a table may not";
    }
    return std::nullopt;
}

Failure keptColumnClash(const std::vector<std::string>& labels,
                        std::span<const std::string_view> kept) {
    for (const std::string& label : labels) {
        for (const std::string_view name : kept) {
            if (columnKey(label) == columnKey(name)) {
                return "the label " + quotedName(label) +
                       " names a column the table keeps for itself";
            }
        }
    }
    return std::nullopt;
}

Failure columnMismatch(const std::string& table, const std::vector<std::string>& columns,
                       const std::vector<std::string>& labels,
                       std::span<const std::string_view> kept) {
    if (columns.empty()) return std::nullopt;
    const auto isKept = [kept](const std::string& column) {
        return std::any_of(kept.begin(), kept.end(), [&column](std::string_view name) {
            return columnKey(name) == columnKey(column);
        });
    };
    std::map<std::string, const std::string*> columnByKey;
    std::string columnList;
    for (const std::string& column : columns) {
        // Kept columns enter neither the map nor the list, so a label spelled like one is reported
        // as having no column.
        if (isKept(column)) continue;
        columnByKey.emplace(columnKey(column), &column);
        columnList += (columnList.empty() ? "" : ", ") + quotedName(column);
    }
    // A second label with the same key is dropped silently here; labelClash is the check that
    // reports it.
    std::map<std::string, const std::string*> labelByKey;
    for (const std::string& label : labels) {
        labelByKey.emplace(columnKey(label), &label);
        if (!columnByKey.contains(columnKey(label))) {
            return "table " + table + " has no column " + quotedName(label) + "; it has " +
                   columnList;
        }
    }
    for (const std::string& column : columns) {
        if (!isKept(column) && !labelByKey.contains(columnKey(column))) {
            return "table " + table + " has a column " + quotedName(column) +
                   " that the form has no field for";
        }
    }
    return std::nullopt;
}

}  // namespace kit
