// The fields of a form written out for people and programs: an aligned table, a JSON array
// and CSV. Labels and default values are converted from CP437 to UTF-8.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"

namespace kit {

// A header line and one line per field: n, row, col, length, numeric, necessary (yes/no),
// label, default; columns aligned, numbers to the right.
std::string fieldsTable(const std::vector<forms::Field>& fields);

// One JSON array of objects {"n":1,"row":4,"col":22,"length":8,"numeric":true,...}, one
// object a line.
std::string fieldsJson(const std::vector<forms::Field>& fields);

// RFC 4180 CSV (lines ended by CR LF) with the header n,row,col,length,numeric,necessary,
// label,default; flags as true or false.
std::string fieldsCsv(const std::vector<forms::Field>& fields);

}  // namespace kit
