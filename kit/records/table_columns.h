// The columns of a table of records, one per field, named by its label: the checks that a
// form's labels can name the columns of one table and that a table's columns are those
// labels, shared by the database stores. Names are UTF-8 and told apart blind to the case of
// A to Z only, as SQLite tells columns apart.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/records/record.h"

namespace kit {

// The key two names that one table could not tell apart share: upper-cased A to Z.
std::string columnKey(std::string_view name);

// Two labels that one table could not hold as columns ("the label \"Name\" names two
// fields", "the labels \"Name\" and \"NAME\" differ only in case, ...").
[[nodiscard]] Failure labelClash(const std::vector<std::string>& labels);

// A label that names one of the columns the store keeps for itself ("the label \"ID\" names a
// column the table keeps for itself").
[[nodiscard]] Failure keptColumnClash(const std::vector<std::string>& labels,
                                      std::span<const std::string_view> kept);

// Why a table with these columns cannot hold the form's records: a label without a column
// ("table FORM has no column \"ZIP\"; it has \"A\", \"B\"") or a column without a label;
// nothing also for no columns (the table is not there yet). kept are the columns the store
// keeps for itself ("id"), which need no label.
[[nodiscard]] Failure columnMismatch(const std::string& table,
                                     const std::vector<std::string>& columns,
                                     const std::vector<std::string>& labels,
                                     std::span<const std::string_view> kept = {});

}  // namespace kit
