// The submission token of a served page: fresh for each page sent, from the system's
// cryptographic random source, posted back with the record so that a database keeps one
// record of it however often it is sent (a retry, a double click).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace serve {

// The random bytes of a token; it is twice as many lower-case hex digits.
inline constexpr std::size_t SUBMISSION_TOKEN_BYTES = 16;

// A fresh token; empty in the unlikely case that the random source fails (the page then
// carries none, and its record is taken as a new one).
std::string freshSubmissionToken();

// True for a token of the form this server makes: 32 lower-case hex digits.
bool isSubmissionToken(std::string_view text);

}  // namespace serve
