// Timestamp.h: a local date and time to the second, with calendar arithmetic.
//
// A Timestamp holds two counts: days since 1 January of year 1 of the
// proleptic Gregorian calendar (that day is 0, 1 January 1970 is 719162) and
// seconds since midnight.  It carries no time zone.  The calendar fields
// (year, month, date, day of the week) are derived from the day count and are
// exact for every day from 1 January of year 1 to 31 December 7899.
//
// Setters change one field and carry nothing into the others and check no
// range: setHour(25) gives an hour of 25 on the same day, and a date past the
// end of its month lands in the following month (31 January with setMonth(2)
// is 3 March in a common year).  The add operations carry: addSeconds,
// addMinutes and addHours keep the seconds in 0..86399 by moving whole days,
// addMonths and addYears keep the date number.  All counts and arithmetic are
// 64-bit.
//
// asString and parseString use the directives %a %A (short and long day
// name), %b %B (month name), %d (date), %H %M %S (time), %m (month), %w (day
// of the week, 01 Monday to 07 Sunday) and %Y (year).  Numbers are written
// with at least two digits.  "%%" is kept as it is by asString, and text
// that a directive inserted is never read again as a directive.  parseString
// reads two characters per number (four for %Y) and skips the characters
// between directives one for one without comparing them; an unreadable day,
// month or month name raises the error E_TSPARSE (docs/errors.md).  It sets exactly the date
// written, and the fields it set before an error keep their new values.
//
// The day and month names come from process-wide tables ("Januari" ...
// "December", "Monday" ... "Sunday", and "Jan", "Mon" ...) that an
// application may replace, typically at start-up; a month table needs 12
// names and a day table 7 (Monday first).  A name looked up outside its table
// is the empty text.
//
// Thread-safety: a Timestamp is a plain value; distinct objects may be used
// from distinct threads without locking.  The name tables are guarded by one
// lock: they may be read, searched and replaced from any thread, and the
// names handed out are copies of their own, never shared with the tables.
#ifndef KOV_DB_TIMESTAMP_H
#define KOV_DB_TIMESTAMP_H

#include <db/Export.h>
#include <db/Mutex.h>
#include <db/String.h>
#include <db/Vectors.h>

namespace Kov {

class KOV_API Timestamp {
public:
    // The current local date and time (as now()).
    Timestamp();
    // setTime with these values.
    Timestamp(int year, int month, int date, int hour, int minute, int second);
    Timestamp(const Timestamp&) = default;
    Timestamp& operator=(const Timestamp&) = default;

    // The system clock converted to local time.
    static Timestamp now();

    // days = the day number of year/month/1 + date - 1,
    // seconds = hour * 3600 + minute * 60 + second.  No range checks.
    void setTime(int year, int month, int date, int hour, int minute, int second);

    // The two counts as they are, without checks.
    long getAllDays() const { return myDays; }
    void setAllDays(long aDays) { myDays = aDays; }
    long getAllSeconds() const { return mySeconds; }
    void setAllSeconds(long aSeconds) { mySeconds = aSeconds; }

    int getYear() const;
    // Keeps month and date number; 29 February moved to a common year becomes
    // 1 March.
    void setYear(int aYear);
    void addYears(int aYears);

    int getMonth() const;  // 1 to 12
    // Keeps the date number.  Months above 12 run into the following years.
    void setMonth(int aMonth);
    void addMonths(int aMonths);

    int getDate() const;  // day of the month
    void setDate(int aDate);
    void addDays(int aDays);

    int getHour() const;
    void setHour(int aHour);  // keeps minutes and seconds
    void addHours(int aHours);

    int getMinute() const;
    void setMinute(int aMinute);
    void addMinutes(int aMinutes);

    int getSecond() const;
    void setSecond(int aSecond);
    void addSeconds(int aSeconds);

    int getDayOfTheWeek() const;  // 1 Monday to 7 Sunday
    bool inLeapYear() const;

    // Negative, zero or positive as this lies before, at or after aOther
    // (-1, 0 or 1; only the sign carries meaning).
    int compare(const Timestamp& aOther) const;
    bool operator==(const Timestamp& aOther) const { return compare(aOther) == 0; }
    bool operator!=(const Timestamp& aOther) const { return compare(aOther) != 0; }
    bool operator<(const Timestamp& aOther) const { return compare(aOther) < 0; }
    bool operator<=(const Timestamp& aOther) const { return compare(aOther) < 1; }
    bool operator>(const Timestamp& aOther) const { return compare(aOther) > 0; }
    bool operator>=(const Timestamp& aOther) const { return compare(aOther) >= 0; }
    bool before(const Timestamp& aOther) const { return *this < aOther; }
    bool after(const Timestamp& aOther) const { return *this > aOther; }

    // The difference in seconds: this minus aOther.
    long operator-(const Timestamp& aOther) const;

    // The hash of the timestamp tables: the day count XOR the seconds.
    static long hash(const Timestamp& aTimestamp);

    // The format with every directive replaced, e.g. "%A, %d %B %Y %H:%M:%S"
    // gives "Monday, 05 March 2001 14:07:09".
    String asString(const char* aFormat) const;
    // Sets the fields that aFormat names from aText; the others keep their
    // values.  Raises E_TSPARSE (severity Error, context
    // "Timestamp::assignFormat") through Exception::handle.
    void parseString(const char* aText, const char* aFormat);

    // Replace a name table with copies of the texts of aNames.
    static void setLongMonthNames(const ValVector<String>& aNames);
    static void setShortMonthNames(const ValVector<String>& aNames);
    static void setLongDayNames(const ValVector<String>& aNames);
    static void setShortDayNames(const ValVector<String>& aNames);

    // Name n of a table, counting from 1, as a String of its own; the empty
    // text when n is outside the table.
    static String getLongMonthName(int n);
    static String getShortMonthName(int n);
    static String getLongDayName(int n);
    static String getShortDayName(int n);

    // The number (from 1) of the first name equal to aName, compared exactly
    // and case-sensitively; 0 when none is.
    static int parseLongMonthName(const String& aName);
    static int parseShortMonthName(const String& aName);
    static int parseLongDayName(const String& aName);
    static int parseShortDayName(const String& aName);

protected:
    bool isLeapYear(int aYear) const;
    // The day number of 1 January of aYear.
    long getDaysFromYears(int aYear) const;
    // The day of the year (from 0) of the first of aMonth in aYear; 0 for a
    // month below 1, and a month above 12 counts on into the following years
    // (month 13 is January of the next year).
    long getDaysFromMonths(int aYear, int aMonth) const;
    // aNumber with at least two digits: 5 gives "05", 2001 gives "2001".
    String getPaddedString(int aNumber) const;

private:
    friend class TimestampInitializer;

    void moveToYear(long aYear);
    void carrySecondsIntoDays();

    // The number (from 1) of the first name of aTable that aText begins
    // with, 0 when none does; aLength receives that name's length.
    static int findNameAtStartOf(const ValVector<String>& aTable, const char* aText,
                                 int& aLength);

    long myDays;
    long mySeconds;

    // The name tables, guarded by myMutex.  Their Strings are never handed
    // out or copied: names leave and enter them only as text.
    static ValVector<String> longMonthName;
    static ValVector<String> shortMonthName;
    static ValVector<String> longDayName;
    static ValVector<String> shortDayName;
    static Mutex myMutex;
};

// Fills the name tables when the library is loaded.
class KOV_API TimestampInitializer {
public:
    TimestampInitializer();
    TimestampInitializer& operator=(const TimestampInitializer&) { return *this; }

protected:
    static TimestampInitializer instance;
};

}  // namespace Kov

#endif
