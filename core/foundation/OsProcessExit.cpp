// OsProcessExit.cpp: the normal process exit on Linux.
//
// std::exit (not _exit, not abort) so that atexit handlers and the static
// destructors of every loaded library run before the process ends.
#include "core/foundation/OsProcessExit.h"

#include <cstdlib>

namespace Kov {

void osExitProcess(int anExitCode) { std::exit(anExitCode); }

}  // namespace Kov
