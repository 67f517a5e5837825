// FatalError.h: raising an error the process cannot survive.
//
// A Fatal error goes to the installed exception handler like any other; the
// default handler throws it.  When an installed handler returns instead, the
// raiser must not carry on with broken state, so the process ends with exit
// code 1.  Every Fatal raise site of the core goes through raiseFatal so that
// this rule lives in one place.
//
// Thread-safety: may be called from any thread.
#ifndef KOV_CORE_FOUNDATION_FATAL_ERROR_H
#define KOV_CORE_FOUNDATION_FATAL_ERROR_H

namespace Kov {

// Builds a Fatal exception with the given texts and hands it to the installed
// handler; if the handler returns, ends the process with exit code 1.  It
// leaves only by the exception a handler throws.
[[noreturn]] void raiseFatal(const char* aCode, const char* aContext, const char* aMessage);

}  // namespace Kov

#endif
