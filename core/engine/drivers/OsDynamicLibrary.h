// OsDynamicLibrary.h: loading plug-in libraries, the platform's way.
//
// The driver manager is the only user.  A bare file name is found beside the
// core library (what the core's run path, exactly its own directory, says
// too), and otherwise by the platform's loader rules.
// Libraries are never unloaded: drivers made by them may outlive every
// static object of the process.
//
// Thread-safety: may be called from any thread; the loader's error text is
// read in the same call that failed, under the driver manager's lock.
#ifndef KOV_CORE_ENGINE_OS_DYNAMIC_LIBRARY_H
#define KOV_CORE_ENGINE_OS_DYNAMIC_LIBRARY_H

#include <db/String.h>

namespace Kov {

// Loads the library, resolving every symbol now and keeping them local to
// it.  A name holding a "/" is taken as a path.  Null when it cannot be
// loaded; aReason then says where the library was looked for, and the
// loader's own text.
void* osLoadLibrary(const String& aFileName, String& aReason);

// The address of the exported function aName of a loaded library, or null.
void* osFindFunction(void* aLibrary, const char* aName);

}  // namespace Kov

#endif
