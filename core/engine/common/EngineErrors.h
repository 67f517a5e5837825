// EngineErrors.h: raising the engine's recoverable errors.
//
// Every ERROR the engine detects goes through the installed exception
// handler; the default one throws.  When an installed handler returns, the
// raiser goes on as its own comment says (usually by doing nothing more).
//
// Thread-safety: may be called from any thread.
//
// The common folder (core/engine/common/) is the engine's bottom layer:
// what every other folder uses, the error reports here and the listener
// lists (ListenerList.h).  It includes nothing of the engine's other
// folders, only db/ and the foundation.
#ifndef KOV_CORE_ENGINE_ENGINE_ERRORS_H
#define KOV_CORE_ENGINE_ENGINE_ERRORS_H

#include <db/String.h>

namespace Kov {

// Builds an ERROR with the given texts and hands it to the handler.
void raiseError(const char* aCode, const char* aContext, const String& aMessage);

}  // namespace Kov

#endif
