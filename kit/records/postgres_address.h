// The address of a PostgreSQL database as libpq takes it: a URI ("postgresql://user@host/db")
// or a string of keywords ("host=db.example dbname=club"). What a message, a count line or a
// page shows of it is the address with its password removed, and no message of libpq or the
// server that scrkit passes on holds the password either.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Whether the address is a URI of PostgreSQL's schemes (postgresql:// or postgres://, blind
// to ASCII case), rather than a string of keywords.
bool isPostgresUri(std::string_view address);

// The address as it may be shown: the password of a URI's user information and every
// password parameter (of a URI's query or of a keyword string) removed, all else as it was.
std::string addressWithoutPassword(std::string_view address);

// The passwords an address holds, as written and as libpq decodes them, for
// withoutSecrets; none when it holds none.
std::vector<std::string> passwordsInAddress(std::string_view address);

// The text with every occurrence of each secret replaced by "***".
std::string withoutSecrets(std::string_view text, const std::vector<std::string>& secrets);

// Overwrites, in place, every password of the address that the program's arguments hold with
// '*', so that the process list (ps, /proc/PID/cmdline) no longer shows it once the
// arguments are read. What another process saw before stays seen: a password belongs in
// ~/.pgpass or PGPASSWORD, not on the command line.
void hidePasswordsInArguments(int argc, char** argv, std::string_view address);

}  // namespace kit
