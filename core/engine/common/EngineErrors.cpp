// EngineErrors.cpp: one place where the engine builds and raises an ERROR.
#include "core/engine/common/EngineErrors.h"

#include <db/Exception.h>

namespace Kov {

void raiseError(const char* aCode, const char* aContext, const String& aMessage) {
    Exception(Exception::Error, aCode, aContext, aMessage).handle();
}

}  // namespace Kov
