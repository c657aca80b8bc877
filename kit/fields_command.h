// scrkit fields: the form's fields as an aligned table, JSON or CSV.
#pragma once

namespace kit {

// Runs "scrkit fields" with argv[0] "fields"; returns the exit status.
int fieldsCommand(int argc, char** argv);

}  // namespace kit
