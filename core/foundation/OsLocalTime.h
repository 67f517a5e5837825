// OsLocalTime.h: the platform's clock, broken down into local calendar time.
//
// This is the one place where timestamps meet the platform: the current
// system time converted to the local time zone, as calendar fields.  Only
// Timestamp::now uses it.
//
// Thread-safety: safe to call from any thread (it uses the re-entrant
// conversion, never one that shares a static buffer between threads, and
// each thread keeps its own last conversion).  Like localtime_r, it reads
// TZ and the time-zone variables, so the zone is changed (setenv, tzset)
// while no other thread reads the clock.
#ifndef KOV_CORE_FOUNDATION_OS_LOCAL_TIME_H
#define KOV_CORE_FOUNDATION_OS_LOCAL_TIME_H

namespace Kov {

struct OsLocalTime {
    int year;    // e.g. 2001
    int month;   // 1 to 12
    int day;     // day of the month, 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
    int second;  // 0 to 60 (60 only on a leap second)
};

// The current local date and time.
OsLocalTime osLocalTimeNow();

}  // namespace Kov

#endif
