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
// Thread-safety: a Timestamp is a plain value; distinct objects may be used
// from distinct threads without locking.
#ifndef KOV_DB_TIMESTAMP_H
#define KOV_DB_TIMESTAMP_H

#include <db/Export.h>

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

protected:
    bool isLeapYear(int aYear) const;
    // The day number of 1 January of aYear.
    long getDaysFromYears(int aYear) const;
    // The day of the year (from 0) of the first of aMonth in aYear; 0 for a
    // month below 1.
    long getDaysFromMonths(int aYear, int aMonth) const;

private:
    void moveToYear(long aYear);
    void carrySecondsIntoDays();

    long myDays;
    long mySeconds;
};

}  // namespace Kov

#endif
