// OsProcessExit.h: ending the process, the platform's way.
//
// The library ends the process in one situation only: a Fatal error whose
// installed handler returned.  It then leaves through the normal exit, so
// that exit handlers and static destructors still run (buffered output is
// flushed, files are closed).
//
// Thread-safety: may be called from any thread; it does not return.
#ifndef KOV_CORE_FOUNDATION_OS_PROCESS_EXIT_H
#define KOV_CORE_FOUNDATION_OS_PROCESS_EXIT_H

namespace Kov {

// Ends the process with anExitCode through the normal exit.
[[noreturn]] void osExitProcess(int anExitCode);

}  // namespace Kov

#endif
