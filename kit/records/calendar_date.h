// Dates of the Gregorian calendar as typed fields take them: the formats a field table
// names (DD.MM.YYYY), real dates only (leap years included), ISO 8601 in the store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A date as the number YYYYMMDD (20240229), which orders as the dates do.
using DateNumber = std::int64_t;

enum class DatePart : std::uint8_t { Day, Month, Year };

// A format such as DD.MM.YYYY: DD, MM and YYYY once each, in some order, between them the
// characters that part them ("." and "."; none in DDMMYYYY).
struct DateFormat {
    std::array<DatePart, 3> order{};
    std::array<std::string, 2> separators;
};

// The format text spells, or nothing when it is not one.
std::optional<DateFormat> dateFormatOf(std::string_view text);

// The number of days of the month (1 to 12) in the year.
int daysInMonth(std::int64_t year, int month);

// The date as a DateNumber when it is one of the calendar (years 1 to 9999).
std::optional<DateNumber> calendarDate(std::int64_t year, std::int64_t month, std::int64_t day);

// The date of an ISO 8601 text "2024-02-29", or nothing.
std::optional<DateNumber> isoDateOf(std::string_view text);

// "2024-02-29".
std::string isoText(DateNumber date);

// The date as the format writes it: "29.02.2024".
std::string formattedDate(DateNumber date, const DateFormat& format);

// Today's date where the program runs.
DateNumber today();

}  // namespace kit
