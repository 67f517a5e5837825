// FatalError.cpp: hand a Fatal error to the handler, end the process if it
// returns.
#include "core/foundation/FatalError.h"

#include <db/Exception.h>

#include "core/foundation/OsProcessExit.h"

namespace Kov {

void raiseFatal(const char* aCode, const char* aContext, const char* aMessage) {
    Exception(Exception::Fatal, aCode, aContext, aMessage).handle();
    osExitProcess(1);
}

}  // namespace Kov
