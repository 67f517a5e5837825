// Tests of Timestamp's formatting, parsing and name tables.
#include <db/Exception.h>
#include <db/Timestamp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedSettings.h"

namespace {

using Kov::Exception;
using Kov::String;
using Kov::Timestamp;
using Kov::ValVector;

// Builds a timestamp from calendar fields through the six-argument constructor; the time fields
// default to midnight, so each case names only the fields it needs.
Timestamp at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return Timestamp(y, m, d, hh, mm, ss);
}

// Converts a Kov::String to std::string through its const char* conversion, so gtest can compare
// and print the text.
std::string text(const String& s) { return static_cast<const char*>(s); }

// Uses only the numeric directives %Y %m %d %H %M %S, none of which reads a name table, so
// expectations written this way hold whatever names a test has installed.
std::string describe(const Timestamp& t) {
    return text(t.asString("%Y-%m-%d %H:%M:%S"));
}

// Copies the C strings, in order, into the ValVector<String> form that the set...Names functions
// take.
ValVector<String> names(std::initializer_list<const char*> aNames) {
    ValVector<String> v;
    for (const char* n : aNames) v.add(String(n));
    return v;
}

// Tests that replace a name table put the shipped names back afterwards.
class TimestampNames : public ::testing::Test {
protected:
    // Runs after each TimestampNames test, so a table replaced by one test never changes what a
    // later test reads; these are the names that ShippedNamesLookupsAndSearches expects.
    void TearDown() override {
        Timestamp::setLongMonthNames(
            names({"Januari", "Februari", "March", "April", "May", "June", "July", "August",
                   "September", "October", "November", "December"}));
        Timestamp::setShortMonthNames(names(
            {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}));
        Timestamp::setLongDayNames(names(
            {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saterday", "Sunday"}));
        Timestamp::setShortDayNames(names({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    }
};

TEST(TimestampFormat, Directives) {
    struct Case {
        Timestamp when;
        const char* format;
        const char* expected;
    };
    const Timestamp monday = at(2001, 3, 5, 14, 7, 9);
    // The cases pin the formatting rules. "%%" is copied as two percent signs. A lone trailing "%"
    // and an unknown directive such as "%x" are copied as written. %w gives the day of the week as
    // two digits with Monday as 01, so 6 January 2001, a Saturday, gives 06. %Y pads year 5 to
    // "05", and an hour set to 25 prints as 25 without wrapping.
    const Case cases[] = {
        {monday, "%A, %d %B %Y %H:%M:%S", "Monday, 05 March 2001 14:07:09"},
        {monday, "%Y-%m-%d", "2001-03-05"},
        {monday, "%a %b %w", "Mon Mar 01"},
        {monday, "100%%", "100%%"},
        {monday, "%%Y", "%%Y"},
        {monday, "trailing %", "trailing %"},
        {monday, "%x%Y%", "%x2001%"},
        {monday, "", ""},
        {monday, "no directives", "no directives"},
        {at(2001, 1, 6), "%A %B %w", "Saterday Januari 06"},
        {at(2001, 2, 11), "%a %A %b %B", "Sun Sunday Feb Februari"},
        {at(5, 7, 1, 0, 0, 0), "%Y/%m/%d %H:%M:%S", "05/07/01 00:00:00"},
        {at(2001, 3, 5, 25, 0, 0), "%H", "25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.when.asString(c.format)), c.expected) << c.format;
    }
    // A null format pointer yields empty text and does not fail.
    EXPECT_EQ(text(monday.asString(nullptr)), "");
}

// Month numbers run 1..12, and day numbers run from 1 for Monday to 7 for Sunday. The parse
// functions return that number, or 0 when no table entry matches exactly: a change of case, a
// trailing blank or an empty string each give 0.
TEST_F(TimestampNames, ShippedNamesLookupsAndSearches) {
    EXPECT_EQ(text(Timestamp::getLongMonthName(1)), "Januari");
    EXPECT_EQ(text(Timestamp::getLongMonthName(2)), "Februari");
    EXPECT_EQ(text(Timestamp::getShortMonthName(12)), "Dec");
    EXPECT_EQ(text(Timestamp::getLongDayName(6)), "Saterday");
    EXPECT_EQ(text(Timestamp::getShortDayName(1)), "Mon");

    EXPECT_EQ(Timestamp::parseLongMonthName("March"), 3);
    EXPECT_EQ(Timestamp::parseLongMonthName("january"), 0);
    EXPECT_EQ(Timestamp::parseLongMonthName("Januari"), 1);
    EXPECT_EQ(Timestamp::parseShortMonthName("Dec"), 12);
    EXPECT_EQ(Timestamp::parseShortMonthName("Mar "), 0);
    EXPECT_EQ(Timestamp::parseLongDayName("Sunday"), 7);
    EXPECT_EQ(Timestamp::parseShortDayName("Sat"), 6);
    EXPECT_EQ(Timestamp::parseShortDayName(""), 0);
}

// An index outside 1..12 for months or 1..7 for days gives an empty String and does not fail.
TEST_F(TimestampNames, LookupsOutsideATableGiveEmptyText) {
    for (int n : {0, -1, 13, 1000}) {
        EXPECT_EQ(text(Timestamp::getLongMonthName(n)), "") << n;
        EXPECT_EQ(text(Timestamp::getShortMonthName(n)), "") << n;
    }
    for (int n : {0, -1, 8}) {
        EXPECT_EQ(text(Timestamp::getLongDayName(n)), "") << n;
        EXPECT_EQ(text(Timestamp::getShortDayName(n)), "") << n;
    }
    // A table shorter than the calendar: months beyond it format as nothing.
    Timestamp::setLongMonthNames(names({"One", "Two"}));
    // With a two-entry table, month 2 still formats. Month 12 falls outside the table, and %B
    // inserts nothing, which the brackets make visible.
    EXPECT_EQ(text(at(2001, 2, 1).asString("[%B]")), "[Two]");
    EXPECT_EQ(text(at(2001, 12, 1).asString("[%B]")), "[]");
    // A timestamp before day 0 has no day of the week in the table.
    Timestamp early = at(1, 1, 1);
    // Moving to day -3 puts the timestamp before day 0, so its day of the week falls outside the
    // table and %a writes nothing.
    early.setAllDays(-3);
    EXPECT_EQ(text(early.asString("[%a]")), "[]");
}

// setShortMonthNames copies the vector. Changing months[2] afterwards leaves "Mrz" in the table
// for lookup, for %b formatting and for parsing, while the old name "Mar" no longer parses.
TEST_F(TimestampNames, ReplacedNamesAreCopiedAndUsedEverywhere) {
    ValVector<String> months = names({"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug",
                                      "Sep", "Okt", "Nov", "Dez"});
    Timestamp::setShortMonthNames(months);
    months[2] = String("changed later");
    EXPECT_EQ(text(Timestamp::getShortMonthName(3)), "Mrz");
    EXPECT_EQ(text(at(2001, 3, 5).asString("%b")), "Mrz");
    EXPECT_EQ(Timestamp::parseShortMonthName("Mrz"), 3);
    EXPECT_EQ(Timestamp::parseShortMonthName("Mar"), 0);

    Timestamp t = at(2000, 6, 15);
    // %b reads against the replaced table: "Dez" sets month 12 and %Y sets 2001, while the date 15
    // and the midnight time are kept from t.
    t.parseString("Dez 2001", "%b %Y");
    EXPECT_EQ(describe(t), "2001-12-15 00:00:00");

    // A name is handed out as a String of its own, not the table's buffer.
    String first = Timestamp::getShortMonthName(3);
    String second = Timestamp::getShortMonthName(3);
    // The two lookups return Strings with different character pointers, so each caller holds a
    // buffer of its own.
    EXPECT_NE(static_cast<const char*>(first), static_cast<const char*>(second));
}

// A name is inserted as plain text and never scanned again: January's name "%Y" appears as
// written, not as the year, and the name "%" followed by %d gives "%05".
TEST_F(TimestampNames, InsertedNamesAreNotReadAsDirectives) {
    Timestamp::setLongMonthNames(names({"%Y", "%B", "%%", "%", "%d", "June", "July", "August",
                                        "September", "October", "November", "December"}));
    EXPECT_EQ(text(at(2001, 1, 5).asString("%B|%d")), "%Y|05");
    EXPECT_EQ(text(at(2001, 2, 5).asString("%B|%d")), "%B|05");
    EXPECT_EQ(text(at(2001, 3, 5).asString("%B%Y")), "%%2001");
    EXPECT_EQ(text(at(2001, 4, 5).asString("%B%d")), "%05");
    EXPECT_EQ(text(at(2001, 5, 5).asString("%B")), "%d");
}

// Four readers each format, look up and parse 10000 times while the writer alternates between two
// tables. Readers 0 and 1 format January or February, whose names differ between the tables. Every
// reader parses "March", which both tables spell the same.
TEST_F(TimestampNames, TablesCanBeReplacedWhileOtherThreadsFormatAndParse) {
    // Two spellings of every table, swapped while readers run.  A reader
    // must always see one whole table or the other, and no String buffer may
    // be shared across threads (the sanitizers watch the heap).
    const ValVector<String> english = names({"January", "February", "March", "April", "May",
                                             "June", "July", "August", "September", "October",
                                             "November", "December"});
    const ValVector<String> shipped = names({"Januari", "Februari", "March", "April", "May",
                                             "June", "July", "August", "September", "October",
                                             "November", "December"});
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&, r] {
            const Timestamp t = at(2001, 1 + r, 5);
            for (int i = 0; i < 10000; ++i) {
                std::string s = text(t.asString("%B %A"));
                String name = Timestamp::getLongMonthName(1 + r);
                Timestamp parsed = at(2000, 6, 1);
                parsed.parseString("March 2001", "%B %Y");
                // A torn or emptied table would show up as empty formatted text, an empty name, or
                // a parse that misses month 3.
                if (s.empty() || name.size() == 0 || parsed.getMonth() != 3) bad++;
            }
        });
    }
    std::thread writer([&] {
        // The writer ends after 10000 swaps or once every reader has joined and stop is set,
        // whichever comes first.
        for (int i = 0; !stop && i < 10000; ++i) {
            Timestamp::setLongMonthNames(i % 2 ? english : shipped);
        }
    });
    for (std::thread& t : readers) t.join();
    stop = true;
    writer.join();
    EXPECT_EQ(bad, 0);
}

// Each case parses text with format into a copy of start. The expected result is written in
// describe's layout.
struct ParseCase {
    const char* text;
    const char* format;
    Timestamp start;
    const char* expected;  // %Y-%m-%d %H:%M:%S
};

TEST(TimestampParse, SetsTheFieldsTheFormatNames) {
    const ParseCase cases[] = {
        {"05.03.2001 14:07:09", "%d.%m.%Y %H:%M:%S", at(1990, 7, 20, 1, 2, 3),
         "2001-03-05 14:07:09"},
        // The date written, whatever day the timestamp held before.
        {"31.01.2001", "%d.%m.%Y", at(2000, 2, 10, 8, 0, 0), "2001-01-31 08:00:00"},
        {"29.02.2004", "%d.%m.%Y", at(2001, 2, 1), "2004-02-29 00:00:00"},
        {"31.12.1999", "%d.%m.%Y", at(2000, 2, 29), "1999-12-31 00:00:00"},
        {"2001-01-31", "%Y-%m-%d", at(2001, 4, 30), "2001-01-31 00:00:00"},
        // Fields not named keep their values: the date number stays.
        {"Mar 2001", "%b %Y", at(2000, 6, 15, 10, 0, 0), "2001-03-15 10:00:00"},
        {"March 2001", "%B %Y", at(2000, 6, 15), "2001-03-15 00:00:00"},
        {"Februari", "%B", at(2001, 1, 31), "2001-03-03 00:00:00"},
        {"07", "%d", at(2001, 3, 31, 12, 0, 0), "2001-03-07 12:00:00"},
        {"14:30", "%H:%M", at(2001, 3, 5, 1, 2, 3), "2001-03-05 14:30:03"},
        // Literal characters are skipped one for one without comparison.
        {"Date: 05", "Date: %d", at(2001, 3, 20), "2001-03-05 00:00:00"},
        {"XXXXX05", "Date: %d", at(2001, 3, 20), "2001-03-05 00:00:00"},
        // Day names and other characters after "%" count as two literals.
        {"Mo 05", "%a %d", at(2001, 3, 20), "2001-03-05 00:00:00"},
        {"%%07", "%%%d", at(2001, 3, 20), "2001-03-07 00:00:00"},
        // Fields that start past the end of the text read as 0.
        {"14", "%H:%M", at(2001, 3, 5, 1, 2, 3), "2001-03-05 14:00:03"},
        // Numbers skip leading blanks.
        {" 5. 3.2001", "%d.%m.%Y", at(2000, 1, 1), "2001-03-05 00:00:00"},
    };
    // Each case starts from its own copy, so the fields a format leaves out come from that case's
    // start.
    for (const ParseCase& c : cases) {
        Timestamp t = c.start;
        t.parseString(c.text, c.format);
        EXPECT_EQ(describe(t), c.expected) << "'" << c.text << "' as '" << c.format << "'";
    }
}

// Each day of nine years, written with asString, is parsed from four starting points: 31 January,
// 29 February, 30 November and 31 December. From these, setting the fields one at a time could
// roll the date over. A difference of 0 means the parse gave the same day and second.
TEST(TimestampParse, ReadsBackWhatItWroteFromAnyStartingDay) {
    const Timestamp starts[] = {at(2001, 1, 31, 23, 59, 59), at(2000, 2, 29), at(2001, 11, 30),
                                at(1999, 12, 31, 12)};
    for (int y : {1000, 1899, 1900, 1999, 2000, 2001, 2004, 2100, 7899}) {
        // The loop steps with addDays(1) and stops once getYear leaves y, so every day of the year
        // is written once.
        for (Timestamp t = at(y, 1, 1, 13, 14, 15); t.getYear() == y; t.addDays(1)) {
            String written = t.asString("%d.%m.%Y %H:%M:%S");
            for (const Timestamp& start : starts) {
                Timestamp read = start;
                read.parseString(written, "%d.%m.%Y %H:%M:%S");
                ASSERT_EQ(read - t, 0) << static_cast<const char*>(written) << " read on "
                                       << describe(start) << " gave " << describe(read);
            }
        }
    }
}

// afterwards is describe's rendering of the timestamp once the exception has been thrown.
struct ErrorCase {
    const char* text;
    const char* format;
    const char* message;
    const char* afterwards;  // the fields read before the error are set
};

// Each unreadable field throws a Kov::Exception with severity Error, code E_TSPARSE and context
// Timestamp::assignFormat. Fields parsed before the failing directive stay set: "08:45 00" leaves
// 08:45 with the start's 30 seconds. "Ma" shows that a prefix of a name is not a match.
TEST(TimestampParse, UnreadableFieldsRaiseAndKeepWhatWasReadBefore) {
    const ErrorCase cases[] = {
        {"Xyz", "%b", "indicated short month name not found", "2000-06-15 10:20:30"},
        {"Xyzzy", "%B", "indicated long month name not found", "2000-06-15 10:20:30"},
        {"Ma", "%b", "indicated short month name not found", "2000-06-15 10:20:30"},
        {"00", "%m", "indicated month is invalid", "2000-06-15 10:20:30"},
        {"13", "%m", "indicated month is invalid", "2000-06-15 10:20:30"},
        {"ab", "%m", "indicated month is invalid", "2000-06-15 10:20:30"},
        {"00", "%d", "indicated day of month is invalid", "2000-06-15 10:20:30"},
        {"", "%d", "indicated day of month is invalid", "2000-06-15 10:20:30"},
        {"2001-13", "%Y-%m", "indicated month is invalid", "2001-06-15 10:20:30"},
        {"31.01.2001 Xyz", "%d.%m.%Y %b", "indicated short month name not found",
         "2001-01-31 10:20:30"},
        {"08:45 00", "%H:%M %d", "indicated day of month is invalid", "2000-06-15 08:45:30"},
    };
    for (const ErrorCase& c : cases) {
        Timestamp t = at(2000, 6, 15, 10, 20, 30);
        try {
            t.parseString(c.text, c.format);
            // Reached only when parseString returned without throwing.
            ADD_FAILURE() << "no error for '" << c.text << "' as '" << c.format << "'";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSeverity(), Exception::Error);
            EXPECT_STREQ(e.getCode(), "E_TSPARSE");
            EXPECT_STREQ(e.getContext(), "Timestamp::assignFormat");
            EXPECT_STREQ(e.getMessage(), c.message) << c.text;
        }
        EXPECT_EQ(describe(t), c.afterwards) << "'" << c.text << "' as '" << c.format << "'";
    }
}

// Filled by recordAndReturn and cleared before each parse, so it holds only that parse's messages.
std::vector<std::string> recordedMessages;

// Records the message and returns normally instead of throwing, which lets parseString carry on
// past the invalid field.
void recordAndReturn(Exception& anException) {
    recordedMessages.push_back(anException.getMessage());
}

TEST(TimestampParse, AfterAHandlerReturnsParsingGoesOn) {
    const ParseCase cases[] = {
        // Day 0 is the last day of the previous month.
        {"00.03.2001", "%d.%m.%Y", at(2000, 6, 15), "2001-02-28 00:00:00"},
        // Month 0 is January; a month above 12 leaves the month as it was.
        {"15.00.2001", "%d.%m.%Y", at(2000, 6, 20), "2001-01-15 00:00:00"},
        {"15.13.2001", "%d.%m.%Y", at(2000, 6, 20), "2001-06-15 00:00:00"},
        // An unknown month name sets nothing and moves past nothing.
        {"Xyz", "%b", at(2000, 6, 20), "2000-06-20 00:00:00"},
    };
    // The parses below rely on errors reaching recordAndReturn, which returns, instead of being
    // thrown.
    const kovtest::ScopedExceptionHandler returning(recordAndReturn);
    for (const ParseCase& c : cases) {
        recordedMessages.clear();
        Timestamp t = c.start;
        t.parseString(c.text, c.format);
        EXPECT_EQ(describe(t), c.expected) << "'" << c.text << "' as '" << c.format << "'";
    }

    recordedMessages.clear();
    Timestamp t = at(2000, 6, 20);
    // Each of the three invalid fields reports once, in format order, which shows that parsing
    // continues after each handled error.
    t.parseString("00.00.Xyz", "%d.%m.%b");
    EXPECT_EQ(recordedMessages,
              (std::vector<std::string>{"indicated day of month is invalid",
                                        "indicated month is invalid",
                                        "indicated short month name not found"}));
}

}  // namespace
