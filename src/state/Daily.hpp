// The daily race: each UTC date has one seed, so every player of that date meets the same
// curves and traffic. The game seeds its random generator with it for the day's race, and
// the board checks that a submitted recording's seed line is its date's seed.
//
// The seed is a mix of the date's day number (days since 1970-01-01, UTC):
//
//     z = days * 0x9E3779B97F4A7C15 + 0x0DA11FEED
//     z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
//     z = (z ^ (z >> 27)) * 0x94D049BB133111EB
//     z =  z ^ (z >> 31)
//     seed = the high 32 bits of z
//
// so neighbouring dates give unrelated seeds, and the function never changes: a changed
// formula would give every past day's recordings another road.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace daily {

struct Date {
    int year = 1970, month = 1, day = 1;
    bool operator==(const Date& o) const { return year == o.year && month == o.month && day == o.day; }
    bool operator!=(const Date& o) const { return !(*this == o); }
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
constexpr long daysFromCivil(Date d) {
    const long y = d.year - (d.month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long mp = (d.month + 9) % 12;
    const long doy = (153 * mp + 2) / 5 + d.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr Date civilFromDays(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return Date{static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

constexpr std::uint32_t seedFor(Date d) {
    std::uint64_t z = static_cast<std::uint64_t>(daysFromCivil(d)) * 0x9E3779B97F4A7C15ULL + 0x0DA11FEEDULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    return static_cast<std::uint32_t>(z >> 32);
}

// The UTC date of a moment (seconds since 1970-01-01 UTC).
inline Date dateAt(std::time_t t) {
    const long days = static_cast<long>(t >= 0 ? t / 86400 : (t - 86399) / 86400);
    return civilFromDays(days);
}

inline Date today() { return dateAt(std::time(nullptr)); }

// "YYYY-MM-DD".
inline std::string text(Date d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Reads exactly "YYYY-MM-DD" of a real calendar date from 2000 to 9999.
inline bool parse(const std::string& s, Date& out) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    int v[3] = {0, 0, 0};
    const int start[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < len[i]; ++k) {
            const char c = s[static_cast<size_t>(start[i] + k)];
            if (c < '0' || c > '9') return false;
            v[i] = v[i] * 10 + (c - '0');
        }
    const Date d{v[0], v[1], v[2]};
    if (d.year < 2000 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    // A day past the month's end comes back as another date.
    if (civilFromDays(daysFromCivil(d)) != d) return false;
    out = d;
    return true;
}

}  // namespace daily
