// OsLocalTime.cpp: the current local time on Linux.
//
// time() reads the system clock and localtime_r() breaks it down in the local
// time zone.  localtime() is never used: it returns a buffer shared by every
// thread of the process, and timestamps are made on any thread.
//
// Every object whose class has a Timestamp member reads the clock when it is
// constructed, so this runs once per object made or loaded, and localtime_r
// (a lock, a search through the zone's transitions, the calendar
// arithmetic) is most of what it costs.  Each thread therefore keeps the
// breakdown of the last second it converted and hands it out again while
// the clock still reads that second and the time zone is the one it was
// converted in.  localtime_r takes up a new zone only after tzset() (or a
// call that runs it, such as localtime or mktime) has read TZ again, and
// that sets the variables tzname, timezone and daylight; the zone counts as
// the same while they hold what they held after the last conversion.
// Switching, within one second, between two zones that agree in all three
// (the same names and standard offset, different daylight-saving dates) is
// the one change this does not see.
#include "OsLocalTime.h"

#include <ctime>

namespace Kov {

namespace {

// What tzset() published about the zone.
struct ZoneState {
    static ZoneState current() { return ZoneState{tzname[0], tzname[1], timezone, daylight}; }

    bool operator==(const ZoneState&) const = default;

    const char* standardName;
    const char* daylightName;
    long offset;
    int hasDaylight;
};

struct LastConversion {
    bool valid;
    std::time_t second;
    ZoneState zone;
    OsLocalTime local;
};

thread_local LastConversion lastConversion{};

OsLocalTime convert(std::time_t aNow) {
    std::tm parts{};
    if (aNow == static_cast<std::time_t>(-1) || localtime_r(&aNow, &parts) == nullptr) {
        // Neither call fails on a working Linux system (the clock is always
        // readable and today's date always fits); should one fail anyway the
        // clock's origin, 1 January 1970 00:00:00, is the only defined answer.
        parts = std::tm{};
        parts.tm_year = 70;
        parts.tm_mday = 1;
    }
    return OsLocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace

OsLocalTime osLocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    LastConversion& last = lastConversion;
    if (last.valid && last.second == now && last.zone == ZoneState::current()) {
        return last.local;
    }
    last.valid = false;
    const OsLocalTime local = convert(now);
    // Taken after the conversion: localtime_r loads the zone on its first
    // use and sets the variables to the rules in force at the time it
    // converted.
    last.second = now;
    last.local = local;
    last.zone = ZoneState::current();
    last.valid = now != static_cast<std::time_t>(-1);
    return local;
}

}  // namespace Kov
