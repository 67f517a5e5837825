// Tests of Timestamp's calendar arithmetic, setters, carries and comparison.
//
// The calendar is checked day by day over its whole exact range against
// std::chrono's civil calendar, which shares no code with Timestamp, and the
// date-moving operations are checked against chrono's month and year
// arithmetic on sweeps of days around leap years and century years.
#include <db/Timestamp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono;
using Kov::Timestamp;

// Day 0 of Timestamp is 1 January of year 1; chrono counts from 1970.
constexpr long kDaysFromYearOneToEpoch = 719162;

sys_days toSysDays(long aTimestampDays) {
    return sys_days{days{aTimestampDays - kDaysFromYearOneToEpoch}};
}

long toTimestampDays(sys_days aDay) {
    return aDay.time_since_epoch().count() + kDaysFromYearOneToEpoch;
}

// chrono's own rule for a day number past the end of its month: count on
// into the next month (y/m/d with d too large is y/m/1 + (d - 1) days).
long chronoDays(year_month_day aDate) { return toTimestampDays(sys_days{aDate}); }

Timestamp onDay(long aDays, long aSeconds = 0) {
    Timestamp t(1, 1, 1, 0, 0, 0);
    t.setAllDays(aDays);
    t.setAllSeconds(aSeconds);
    return t;
}

Timestamp at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return Timestamp(y, m, d, hh, mm, ss);
}

std::string describe(const Timestamp& t) {
    return std::to_string(t.getYear()) + "-" + std::to_string(t.getMonth()) + "-" +
           std::to_string(t.getDate()) + " " + std::to_string(t.getHour()) + ":" +
           std::to_string(t.getMinute()) + ":" + std::to_string(t.getSecond()) + " (day " +
           std::to_string(t.getAllDays()) + ", second " + std::to_string(t.getAllSeconds()) +
           ")";
}

TEST(TimestampCalendar, EveryDayFromYearOneTo7899MatchesChrono) {
    const long first = toTimestampDays(sys_days{year{1} / January / 1});
    const long last = toTimestampDays(sys_days{year{7899} / December / 31});
    ASSERT_EQ(first, 0);
    for (long d = first; d <= last; ++d) {
        const sys_days day = toSysDays(d);
        const year_month_day ymd{day};
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int date = static_cast<int>(static_cast<unsigned>(ymd.day()));

        const Timestamp fromCount = onDay(d);
        ASSERT_EQ(fromCount.getYear(), y) << "day " << d;
        ASSERT_EQ(fromCount.getMonth(), m) << "day " << d;
        ASSERT_EQ(fromCount.getDate(), date) << "day " << d;
        ASSERT_EQ(fromCount.getDayOfTheWeek(),
                  static_cast<int>(weekday{day}.iso_encoding()))
            << "day " << d;
        ASSERT_EQ(fromCount.inLeapYear(), ymd.year().is_leap()) << "day " << d;

        ASSERT_EQ(at(y, m, date).getAllDays(), d) << y << "-" << m << "-" << date;
    }
}

TEST(TimestampCalendar, KnownDayCounts) {
    EXPECT_EQ(at(1, 1, 1).getAllDays(), 0);
    EXPECT_EQ(at(1, 1, 1).getDayOfTheWeek(), 1);
    EXPECT_EQ(at(1970, 1, 1).getAllDays(), 719162);
    EXPECT_EQ(at(2000, 12, 31).getYear(), 2000);
    EXPECT_EQ(at(2001, 1, 1).getYear(), 2001);
    EXPECT_TRUE(at(2000, 6, 1).inLeapYear());
    EXPECT_FALSE(at(1900, 6, 1).inLeapYear());
}

TEST(TimestampCalendar, ADateBeyondItsMonthLandsInTheNextMonth) {
    Timestamp t = at(2001, 2, 31, 10, 20, 30);
    EXPECT_EQ(describe(t), describe(at(2001, 3, 3, 10, 20, 30)));
    // Month 13 is January of the next year; no month reads past December.
    EXPECT_EQ(at(2001, 13, 5).getAllDays(), at(2002, 1, 5).getAllDays());
    EXPECT_EQ(at(2000, 26, 1).getAllDays(), at(2002, 2, 1).getAllDays());
    // A month below 1 counts as January.
    EXPECT_EQ(at(2001, 0, 5).getAllDays(), at(2001, 1, 5).getAllDays());
}

TEST(TimestampCalendar, DaysBeyondTheExactRangeNeverGiveAMonthAbove12) {
    // Far beyond year 7899 the year estimate may lag; the month still stays
    // within 1..12 rather than reading past the table.
    for (long d = 0; d < 4000; ++d) {
        Timestamp t = onDay(1000000000L + d * 9973);
        EXPECT_GE(t.getMonth(), 0);
        EXPECT_LE(t.getMonth(), 12);
    }
}

// The date-moving operations, on every day of spans around leap and century
// years, against chrono's arithmetic with its roll-over rule.
class TimestampMoves : public ::testing::TestWithParam<int> {};

TEST_P(TimestampMoves, SetYearAddYearsSetMonthAddMonthsSetDateMatchChrono) {
    const int startYear = GetParam();
    const long first = toTimestampDays(sys_days{year{startYear} / January / 1});
    const long last = toTimestampDays(sys_days{year{startYear + 4} / December / 31});
    for (long d = first; d <= last; ++d) {
        const year_month_day ymd{toSysDays(d)};
        const Timestamp base = onDay(d, 12345);

        for (int target : {1, 4, 100, 1900, 1999, 2000, 2001, 2004, 2100, 2400, 7899}) {
            Timestamp t = base;
            t.setYear(target);
            ASSERT_EQ(t.getAllDays(), chronoDays(year{target} / ymd.month() / ymd.day()))
                << describe(base) << " setYear " << target;
            ASSERT_EQ(t.getAllSeconds(), 12345);
        }
        for (int n : {-400, -5, -1, 0, 1, 3, 28}) {
            if (ymd.year() + years{n} < year{1}) continue;  // before the calendar
            Timestamp t = base;
            t.addYears(n);
            ASSERT_EQ(t.getAllDays(), chronoDays((ymd.year() + years{n}) / ymd.month() / ymd.day()))
                << describe(base) << " addYears " << n;
        }
        for (int m = 1; m <= 12; ++m) {
            Timestamp t = base;
            t.setMonth(m);
            ASSERT_EQ(t.getAllDays(),
                      chronoDays(ymd.year() / month{static_cast<unsigned>(m)} / ymd.day()))
                << describe(base) << " setMonth " << m;
        }
        for (int n : {-1200, -25, -13, -12, -11, -3, -1, 0, 1, 2, 11, 12, 13, 25, 1200}) {
            const year_month ym = ymd.year() / ymd.month() + months{n};
            if (ym.year() < year{1}) continue;  // before the calendar
            Timestamp t = base;
            t.addMonths(n);
            ASSERT_EQ(t.getAllDays(), chronoDays(ym / ymd.day()))
                << describe(base) << " addMonths " << n;
            ASSERT_EQ(t.getAllSeconds(), 12345);
        }
        for (int date : {1, 15, 28, 29, 30, 31, 32, 0, -1}) {
            Timestamp t = base;
            t.setDate(date);
            ASSERT_EQ(t.getAllDays(),
                      toTimestampDays(sys_days{ymd.year() / ymd.month() / 1} + days{date - 1}))
                << describe(base) << " setDate " << date;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AroundLeapAndCenturyYears, TimestampMoves,
                         ::testing::Values(1, 1898, 1998, 2098, 2398, 7895));

TEST(TimestampSetters, DateMovesKeepTheDateNumberAndRollOver) {
    struct Case {
        const char* what;
        Timestamp result;
        Timestamp expected;
    };
    auto with = [](Timestamp t, auto change) {
        change(t);
        return t;
    };
    const Case cases[] = {
        {"29 Feb 2000 setYear 2001", with(at(2000, 2, 29), [](Timestamp& t) { t.setYear(2001); }),
         at(2001, 3, 1)},
        {"29 Feb 2000 addYears 4", with(at(2000, 2, 29), [](Timestamp& t) { t.addYears(4); }),
         at(2004, 2, 29)},
        {"31 Jan 2001 setMonth 2", with(at(2001, 1, 31), [](Timestamp& t) { t.setMonth(2); }),
         at(2001, 3, 3)},
        {"31 Jan 2001 addMonths 1", with(at(2001, 1, 31), [](Timestamp& t) { t.addMonths(1); }),
         at(2001, 3, 3)},
        {"15 Feb 2001 addMonths -3", with(at(2001, 2, 15), [](Timestamp& t) { t.addMonths(-3); }),
         at(2000, 11, 15)},
        {"15 Nov 2001 addMonths 3", with(at(2001, 11, 15), [](Timestamp& t) { t.addMonths(3); }),
         at(2002, 2, 15)},
        {"10 Mar 2001 setDate 0", with(at(2001, 3, 10), [](Timestamp& t) { t.setDate(0); }),
         at(2001, 2, 28)},
        {"1 Mar 2001 addDays -1", with(at(2001, 3, 1), [](Timestamp& t) { t.addDays(-1); }),
         at(2001, 2, 28)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.result), describe(c.expected)) << c.what;
    }
}

TEST(TimestampSetters, TimeSettersChangeOneFieldAndCarryNothing) {
    Timestamp t = at(2001, 3, 5, 10, 30, 0);
    const long day = t.getAllDays();
    t.setHour(25);
    EXPECT_EQ(t.getHour(), 25);
    EXPECT_EQ(t.getMinute(), 30);
    EXPECT_EQ(t.getAllDays(), day);

    t = at(2001, 3, 5, 10, 30, 45);
    t.setMinute(7);
    EXPECT_EQ(describe(t), describe(at(2001, 3, 5, 10, 7, 45)));
    t.setSecond(9);
    EXPECT_EQ(describe(t), describe(at(2001, 3, 5, 10, 7, 9)));
    t.setHour(14);
    EXPECT_EQ(describe(t), describe(at(2001, 3, 5, 14, 7, 9)));
    t.setSecond(75);
    EXPECT_EQ(t.getAllSeconds(), 14 * 3600 + 7 * 60 + 75);
    EXPECT_EQ(t.getAllDays(), day);
}

TEST(TimestampCarries, AddingTimeKeepsTheSecondsWithinTheDay) {
    struct Case {
        const char* what;
        Timestamp start;
        void (Timestamp::*add)(int);
        int amount;
        Timestamp expected;
    };
    const Case cases[] = {
        {"00:00:00 - 1 s", at(2001, 3, 5), &Timestamp::addSeconds, -1, at(2001, 3, 4, 23, 59, 59)},
        {"00:00:00 - 24 h", at(2001, 3, 5), &Timestamp::addHours, -24, at(2001, 3, 4)},
        {"00:00:00 - 86400 s", at(2001, 3, 5), &Timestamp::addSeconds, -86400, at(2001, 3, 4)},
        {"23:00:00 + 2 h", at(2001, 3, 5, 23), &Timestamp::addHours, 2, at(2001, 3, 6, 1)},
        {"23:59:30 + 1 min", at(2001, 12, 31, 23, 59, 30), &Timestamp::addMinutes, 1,
         at(2002, 1, 1, 0, 0, 30)},
        {"00:00:30 - 1 min", at(2001, 1, 1, 0, 0, 30), &Timestamp::addMinutes, -1,
         at(2000, 12, 31, 23, 59, 30)},
        {"+ 3 days in seconds", at(2001, 3, 5, 12), &Timestamp::addSeconds, 3 * 86400 + 5,
         at(2001, 3, 8, 12, 0, 5)},
        // The largest amounts stay exact: the products are 64-bit.
        {"+ INT_MAX h", at(1, 1, 1), &Timestamp::addHours, 2147483647,
         onDay(2147483647L / 24, 2147483647L % 24 * 3600)},
        {"- INT_MAX min", at(7000, 1, 1), &Timestamp::addMinutes, -2147483647,
         onDay(at(7000, 1, 1).getAllDays() - 1491309, 86400 - 2147483647L % 1440 * 60)},
    };
    for (const Case& c : cases) {
        Timestamp t = c.start;
        (t.*c.add)(c.amount);
        EXPECT_EQ(t.getAllDays(), c.expected.getAllDays()) << c.what;
        EXPECT_EQ(t.getAllSeconds(), c.expected.getAllSeconds()) << c.what;
    }
}

TEST(TimestampCarries, OutOfRangeSecondsAreNormalisedByTheNextAdd) {
    Timestamp t = at(2001, 3, 5);
    t.setAllSeconds(-90000);  // a setter may leave any value
    t.addSeconds(0);
    EXPECT_EQ(describe(t), describe(at(2001, 3, 3, 23, 0, 0)));
}

TEST(TimestampCompare, OrderDifferenceAndHash) {
    const Timestamp a = at(2001, 1, 2, 0, 0, 10);
    const Timestamp b = at(2001, 1, 1, 23, 59, 50);
    EXPECT_EQ(a - b, 20);
    EXPECT_EQ(b - a, -20);
    EXPECT_EQ(a.compare(b), 1);
    EXPECT_EQ(b.compare(a), -1);
    EXPECT_EQ(a.compare(a), 0);
    EXPECT_TRUE(b < a && b <= a && a > b && a >= b && a != b && b.before(a) && a.after(b));
    EXPECT_FALSE(a < a || a > a || a != a);
    EXPECT_TRUE(a == Timestamp(a) && a <= a && a >= a);

    // Same day, seconds decide.
    EXPECT_EQ(at(2001, 1, 1, 0, 0, 1).compare(at(2001, 1, 1, 0, 0, 2)), -1);

    // Counts far apart: only the sign is given, never a wrapped difference.
    const Timestamp early = onDay(-3000000000L);
    const Timestamp late = onDay(3000000000L);
    EXPECT_EQ(early.compare(late), -1);
    EXPECT_EQ(late.compare(early), 1);
    EXPECT_EQ(late - early, 6000000000L * 86400);

    EXPECT_EQ(Timestamp::hash(onDay(719162, 5)), 719162L ^ 5L);
}

// Runs a function with the time zone set to `aZone`, restoring the old one.
template <typename F>
void inTimeZone(const char* aZone, F aBody) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", aZone, 1);
    tzset();
    aBody();
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

Timestamp fromSystemClock(seconds aOffset) {
    const auto instant = floor<seconds>(system_clock::now()) + aOffset;
    const sys_days day = floor<days>(instant);
    Timestamp t = onDay(toTimestampDays(day), (instant - day).count());
    return t;
}

TEST(TimestampNow, IsTheSystemClockInTheLocalZone) {
    struct Case {
        const char* zone;
        seconds offset;
    };
    // Mostly within one second: each change of zone is seen at once, also
    // the way back to a zone used before.
    for (const Case c : {Case{"UTC0", seconds{0}}, Case{"EST5", -hours{5}},
                         Case{"XYZ-9:30", hours{9} + minutes{30}}, Case{"UTC0", seconds{0}}}) {
        inTimeZone(c.zone, [&] {
            // time() reads a coarse clock that can still show the previous
            // second just after system_clock has turned over: one second of
            // slack below, none above.
            const Timestamp before = fromSystemClock(c.offset - seconds{1});
            const Timestamp now = Timestamp::now();
            const Timestamp constructed;
            const Timestamp after = fromSystemClock(c.offset);
            EXPECT_LE(before, now) << c.zone;
            EXPECT_LE(now, constructed) << c.zone;
            EXPECT_LE(constructed, after) << c.zone;
            EXPECT_GE(now.getAllSeconds(), 0);
            EXPECT_LT(now.getAllSeconds(), 86400);
        });
    }
}

}  // namespace
