/*
 * Converts between date texts, the formats that describe them and the single number YYYYMMDD.
 * dateFormatOf parses a format into an order of parts and two separators, which formattedDate
 * later walks to write a date. isoDateOf reads the digits and leaves the test of month lengths and
 * leap years to calendarDate. The writing functions take the number apart by division and do not
 * check that it is a real date.
 */
#include "kit/records/calendar_date.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace kit {

namespace {

// In the order of DatePart, because dateFormatOf casts an index into this array to a DatePart.
constexpr std::array<std::string_view, 3> TOKENS = {"DD", "MM", "YYYY"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The width is a minimum: 7 at width 2 gives 07, and a longer number keeps its digits.
std::string zeroPadded(std::int64_t number, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(number));
    return text;
}

}  // namespace

std::optional<DateFormat> dateFormatOf(std::string_view text) {
    DateFormat format;
    std::array<bool, 3> seen{};
    std::size_t at = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        std::size_t separatorStart = at;
        while (at < text.size() && text[at] != 'D' && text[at] != 'M' && text[at] != 'Y') {
            // Other letters and digits cannot part a date, so DD.XX.YYYY ends here.
            if (isDigit(text[at]) || (text[at] >= 'A' && text[at] <= 'Z') ||
                (text[at] >= 'a' && text[at] <= 'z')) {
                return std::nullopt;
            }
            ++at;
        }
        const std::string_view separator = text.substr(separatorStart, at - separatorStart);
        if (part == 0 && !separator.empty()) return std::nullopt;
        if (part > 0) format.separators[part - 1] = std::string(separator);
        bool found = false;
        for (std::size_t t = 0; t < TOKENS.size(); ++t) {
            if (text.substr(at, TOKENS[t].size()) == TOKENS[t]) {
                if (seen[t]) return std::nullopt;
                seen[t] = true;
                format.order[part] = static_cast<DatePart>(t);
                at += TOKENS[t].size();
                found = true;
                break;
            }
        }
        // A single D or YY stops the separator scan without being a token.
        if (!found) return std::nullopt;
    }
    // Text after the third token, as in "DD.MM.YYYY.", makes it no format.
    if (at != text.size()) return std::nullopt;
    return format;
}

int daysInMonth(std::int64_t year, int month) {
    static constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

std::optional<DateNumber> calendarDate(std::int64_t year, std::int64_t month, std::int64_t day) {
    // The month is checked before daysInMonth uses it as an index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, static_cast<int>(month))) {
        return std::nullopt;
    }
    return year * 10000 + month * 100 + day;
}

std::optional<DateNumber> isoDateOf(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto number = [&](std::size_t from, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            // from_chars alone would take a minus sign and stop quietly at a letter, so each
            // character is checked to be a digit first.
            if (!isDigit(text[i])) return std::nullopt;
        }
        std::from_chars(text.data() + from, text.data() + from + length, value);
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    if (!year || !month || !day) return std::nullopt;
    return calendarDate(*year, *month, *day);
}

std::string isoText(DateNumber date) {
    return zeroPadded(date / 10000, 4) + "-" + zeroPadded(date / 100 % 100, 2) + "-" +
           zeroPadded(date % 100, 2);
}

std::string formattedDate(DateNumber date, const DateFormat& format) {
    std::string text;
    for (std::size_t part = 0; part < 3; ++part) {
        if (part > 0) text += format.separators[part - 1];
        switch (format.order[part]) {
            case DatePart::Day:
                text += zeroPadded(date % 100, 2);
                break;
            case DatePart::Month:
                text += zeroPadded(date / 100 % 100, 2);
                break;
            case DatePart::Year:
                text += zeroPadded(date / 10000, 4);
                break;
        }
    }
    return text;
}

DateNumber today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    return (local.tm_year + 1900) * 10000LL + (local.tm_mon + 1) * 100LL + local.tm_mday;
}

}  // namespace kit
