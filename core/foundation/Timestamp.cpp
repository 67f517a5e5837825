// Timestamp.cpp: construction, calendar fields, carries and comparison.
//
// A timestamp is a day count from 1 January of year 1 (proleptic Gregorian)
// and a count of seconds since midnight.  The calendar fields are derived
// from the day count with integer arithmetic, without tables of years, so
// every getter and setter is constant time.  All arithmetic is done in 64
// bits: day and second counts far from today, and large amounts given to the
// add operations, neither overflow nor wrap.
#include <db/Timestamp.h>

#include "OsLocalTime.h"

namespace Kov {

namespace {

constexpr long kSecondsPerDay = 86400;
constexpr long kSecondsPerHour = 3600;
constexpr long kSecondsPerMinute = 60;

// Days of each month in a common year; February gains one in a leap year.
constexpr int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool leapYear(long aYear) {
    if (aYear % 4 != 0) return false;
    if (aYear % 100 != 0) return true;
    return aYear % 400 == 0;
}

long daysBeforeYear(long aYear) {
    long y = aYear - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Days from 1 January of aYear to the first of aMonth.  A month above 12
// runs on into the following years (month 13 is January of the next year),
// so no input reads past the table; a month below 1 counts as January.
long daysBeforeMonth(long aYear, long aMonth) {
    if (aMonth < 1) return 0;
    long days = 0;
    if (aMonth > 12) {
        long laterYears = (aMonth - 1) / 12;
        days = daysBeforeYear(aYear + laterYears) - daysBeforeYear(aYear);
        aYear += laterYears;
        aMonth = (aMonth - 1) % 12 + 1;
    }
    for (long m = 0; m < aMonth - 1; ++m) days += kDaysPerMonth[m];
    if (aMonth > 2 && leapYear(aYear)) days += 1;
    return days;
}

// Division that rounds toward minus infinity (for a positive divisor).
long floorDivide(long aValue, long aDivisor) {
    long quotient = aValue / aDivisor;
    if (aValue % aDivisor < 0) quotient -= 1;
    return quotient;
}

}  // namespace

namespace {

// The local time this thread last made a timestamp of, and that
// timestamp's counts.  Every object whose class has a Timestamp member
// makes one when it is constructed (objects made and loaded alike), and
// many objects are made each second; the counts are a function of the
// local time alone.  Trivially constructed, in the initial-exec model: no
// guard and no lookup call per use.
struct LastNow {
    bool valid;
    OsLocalTime local;
    long days;
    long seconds;
};

thread_local LastNow lastNow __attribute__((tls_model("initial-exec"))) = {};

bool sameLocalTime(const OsLocalTime& a, const OsLocalTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year;
}

}  // namespace

Timestamp::Timestamp() : myDays(0), mySeconds(0) {
    const OsLocalTime local = osLocalTimeNow();
    LastNow& last = lastNow;
    if (last.valid && sameLocalTime(last.local, local)) {
        myDays = last.days;
        mySeconds = last.seconds;
        return;
    }
    // A leap second (60) would push the seconds to 86400 at 23:59:60; the
    // count stays within its day.
    int second = local.second > 59 ? 59 : local.second;
    setTime(local.year, local.month, local.day, local.hour, local.minute, second);
    last = LastNow{true, local, myDays, mySeconds};
}

Timestamp::Timestamp(int year, int month, int date, int hour, int minute, int second)
    : myDays(0), mySeconds(0) {
    setTime(year, month, date, hour, minute, second);
}

Timestamp Timestamp::now() {
    return Timestamp();
}

void Timestamp::setTime(int year, int month, int date, int hour, int minute, int second) {
    myDays = daysBeforeYear(year) + daysBeforeMonth(year, month) + date - 1;
    mySeconds = hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
}

int Timestamp::getYear() const {
    // Counts the years in the days with the leap days taken out; exact for
    // every day from year 1 to 7899, where the approximation of the leap
    // days by whole-period counts stays within the year.
    long t = myDays + 60;
    return static_cast<int>((myDays - t / 1461 + t / 36524 - t / 146097) / 365 + 1);
}

void Timestamp::moveToYear(long aYear) {
    long current = getYear();
    bool afterFebruary = getMonth() > 2;
    long dayOfYear = myDays - daysBeforeYear(current);
    if (afterFebruary && leapYear(current)) dayOfYear -= 1;
    if (afterFebruary && leapYear(aYear)) dayOfYear += 1;
    myDays = daysBeforeYear(aYear) + dayOfYear;
}

void Timestamp::setYear(int aYear) { moveToYear(aYear); }

void Timestamp::addYears(int aYears) { moveToYear(static_cast<long>(getYear()) + aYears); }

int Timestamp::getMonth() const {
    long year = getYear();
    long dayOfYear = myDays - daysBeforeYear(year);
    // Twelve steps at most: a day count beyond the exact range may leave
    // days over after December, and the month is then December.
    int month = 0;
    while (dayOfYear >= 0 && month < 12) {
        dayOfYear -= kDaysPerMonth[month];
        if (month == 1 && leapYear(year)) dayOfYear -= 1;
        month += 1;
    }
    return month;
}

void Timestamp::setMonth(int aMonth) {
    long year = getYear();
    myDays = myDays - daysBeforeMonth(year, getMonth()) + daysBeforeMonth(year, aMonth);
}

void Timestamp::addMonths(int aMonths) {
    long year = getYear();
    long month = getMonth();
    // Move to the same date number in January, step the months in whole
    // years, then move forward into the target month.
    myDays -= daysBeforeMonth(year, month);
    long monthIndex = month - 1 + aMonths;
    long years = floorDivide(monthIndex, 12);
    month = monthIndex - years * 12 + 1;
    if (years != 0) {
        year += years;
        moveToYear(year);
    }
    myDays += daysBeforeMonth(year, month);
}

int Timestamp::getDate() const {
    long year = getYear();
    return static_cast<int>(myDays - daysBeforeYear(year) - daysBeforeMonth(year, getMonth()) + 1);
}

void Timestamp::setDate(int aDate) { myDays = myDays - (getDate() - 1) + (aDate - 1L); }

void Timestamp::addDays(int aDays) { myDays += aDays; }

int Timestamp::getHour() const { return static_cast<int>(mySeconds / kSecondsPerHour); }

void Timestamp::setHour(int aHour) {
    mySeconds = mySeconds % kSecondsPerHour + aHour * kSecondsPerHour;
}

void Timestamp::addHours(int aHours) {
    mySeconds += aHours * kSecondsPerHour;
    carrySecondsIntoDays();
}

int Timestamp::getMinute() const {
    return static_cast<int>(mySeconds % kSecondsPerHour / kSecondsPerMinute);
}

void Timestamp::setMinute(int aMinute) {
    mySeconds = mySeconds - getMinute() * kSecondsPerMinute + aMinute * kSecondsPerMinute;
}

void Timestamp::addMinutes(int aMinutes) {
    mySeconds += aMinutes * kSecondsPerMinute;
    carrySecondsIntoDays();
}

int Timestamp::getSecond() const { return static_cast<int>(mySeconds % kSecondsPerMinute); }

void Timestamp::setSecond(int aSecond) { mySeconds = mySeconds - getSecond() + aSecond; }

void Timestamp::addSeconds(int aSeconds) {
    mySeconds += aSeconds;
    carrySecondsIntoDays();
}

void Timestamp::carrySecondsIntoDays() {
    long days = floorDivide(mySeconds, kSecondsPerDay);
    myDays += days;
    mySeconds -= days * kSecondsPerDay;
}

int Timestamp::getDayOfTheWeek() const { return static_cast<int>(myDays % 7 + 1); }

bool Timestamp::inLeapYear() const { return leapYear(getYear()); }

int Timestamp::compare(const Timestamp& aOther) const {
    if (myDays != aOther.myDays) return myDays < aOther.myDays ? -1 : 1;
    if (mySeconds != aOther.mySeconds) return mySeconds < aOther.mySeconds ? -1 : 1;
    return 0;
}

long Timestamp::operator-(const Timestamp& aOther) const {
    return (myDays - aOther.myDays) * kSecondsPerDay + (mySeconds - aOther.mySeconds);
}

long Timestamp::hash(const Timestamp& aTimestamp) {
    return aTimestamp.myDays ^ aTimestamp.mySeconds;
}

bool Timestamp::isLeapYear(int aYear) const { return leapYear(aYear); }

long Timestamp::getDaysFromYears(int aYear) const { return daysBeforeYear(aYear); }

long Timestamp::getDaysFromMonths(int aYear, int aMonth) const {
    return daysBeforeMonth(aYear, aMonth);
}

}  // namespace Kov
