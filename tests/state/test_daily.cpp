// The daily race's seed and dates: one seed per UTC date that never changes (a changed seed
// would give every kept recording of that date another road), and only real dates read.
#include "state/Daily.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DailySeed, EachDateKeepsItsSeed) {
    // Pinned: the game, the board and every recording of these dates agree on them.
    const struct {
        daily::Date date;
        std::uint32_t seed;
    } cases[] = {
        {{2000, 2, 29}, 115173067u}, {{2026, 12, 31}, 4042547941u}, {{2027, 1, 1}, 2636273668u},
        {{2027, 1, 3}, 2267210266u}, {{2099, 12, 31}, 2420759932u},
    };
    for (const auto& c : cases) EXPECT_EQ(daily::seedFor(c.date), c.seed) << daily::text(c.date);
}

TEST(DailySeed, TheUtcDateOfAMoment) {
    EXPECT_EQ(daily::text(daily::dateAt(0)), "1970-01-01");
    EXPECT_EQ(daily::text(daily::dateAt(1798934399)), "2027-01-02");  // 23:59:59 UTC
    EXPECT_EQ(daily::text(daily::dateAt(1798934400)), "2027-01-03");  // midnight UTC
    EXPECT_EQ(daily::text(daily::dateAt(951782400)), "2000-02-29");
    // Every day of four centuries comes back through its day number.
    for (long n = daily::daysFromCivil({2000, 1, 1}); n < daily::daysFromCivil({2400, 1, 1}); ++n)
        ASSERT_EQ(daily::daysFromCivil(daily::civilFromDays(n)), n);
}

TEST(DailySeed, OnlyRealDatesAreRead) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"2027-01-03", true},   {"2024-02-29", true},  {"2023-02-29", false},
        {"2027-13-01", false},  {"2027-04-31", false}, {"2027-1-3", false},
        {"2027-01-03 ", false}, {"1999-12-31", false}, {"20270103", false},
        {"2027-01-0x", false},  {"", false},           {"+027-01-03", false},
    };
    for (const auto& c : cases) {
        daily::Date d;
        EXPECT_EQ(daily::parse(c.text, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(daily::text(d), c.text);
        }
    }
}

}  // namespace
