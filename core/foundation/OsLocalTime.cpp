// OsLocalTime.cpp: the current local time on Linux.
//
// time() reads the system clock and localtime_r() breaks it down in the local
// time zone.  localtime() is never used: it returns a buffer shared by every
// thread of the process, and timestamps are made on any thread.
#include "OsLocalTime.h"

#include <ctime>

namespace Kov {

OsLocalTime osLocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &parts) == nullptr) {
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

}  // namespace Kov
