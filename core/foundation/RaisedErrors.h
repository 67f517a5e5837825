// RaisedErrors.h: how many errors were handed to the exception handler on
// the calling thread.
//
// An installed handler may return from an ERROR, and the raiser then goes
// on as its own contract says: a driver's cursor, for one, answers that it
// has nothing more.  Code that must tell such an end from a real one (the
// engine reading a member's partners again, which must not take a failed
// read for the store's answer) compares this count before and after.
// Warnings are not counted.
//
// Thread-safety: the count is the calling thread's own.
#ifndef KOV_CORE_FOUNDATION_RAISED_ERRORS_H
#define KOV_CORE_FOUNDATION_RAISED_ERRORS_H

#include <cstdint>

namespace Kov {

// The errors and fatal errors Exception::handle has been given on this
// thread so far.
std::uint64_t errorsRaisedOnThisThread();

}  // namespace Kov

#endif
