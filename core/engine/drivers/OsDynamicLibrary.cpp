// OsDynamicLibrary.cpp: the dlopen/dlsym layer under the driver manager.
//
// A bare file name is looked up beside the core library first, by its full
// path.  The core's run path ($ORIGIN) says the same, but the loader applies
// a run path only for calls made from the core's own code, and tools that
// wrap dlopen (the sanitizers do) make the call from elsewhere; naming the
// directory keeps drivers found in every case.  A name not found there is
// left to the platform's search rules.
#include "core/engine/drivers/OsDynamicLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace Kov {

namespace {

// The directory the core library was loaded from, with a trailing "/";
// empty when the loader cannot tell.
String coreDirectory() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&osLoadLibrary), &info) == 0 || info.dli_fname == nullptr) {
        return String();
    }
    const String path(info.dli_fname);
    if (path.indexOf("/") < 0) return String();
    return path.substring(0, path.indexOfLast("/") + 1);
}

void* load(const char* aPath, String& aReason) {
    dlerror();  // forget an older failure
    void* library = dlopen(aPath, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        aReason = reason != nullptr ? reason : "the loader gave no reason";
    }
    return library;
}

// Where the loader searches a bare name that is not beside the core (the
// core's own run path is that directory).
String searchPath() {
    const char* variable = std::getenv("LD_LIBRARY_PATH");
    const String setting = variable != nullptr && *variable != '\0'
                               ? String("LD_LIBRARY_PATH=") + variable
                               : String("LD_LIBRARY_PATH unset");
    return String("the loader's search path (") + setting +
           ", /etc/ld.so.cache, the system's library directories)";
}

// Loads aPath; on failure puts aWhere ahead of the loader's reason.
void* loadFrom(const String& aPath, const String& aWhere, String& aReason) {
    void* library = load(aPath, aReason);
    if (library == nullptr) aReason = aWhere + ": " + aReason;
    return library;
}

}  // namespace

// Every failure says where the library was looked for, so that a plug-in
// put in the wrong place is found quickly.
void* osLoadLibrary(const String& aFileName, String& aReason) {
    if (aFileName.indexOf("/") >= 0) {
        return loadFrom(aFileName, "taken as a path, as the name holds a \"/\"", aReason);
    }
    const String directory = coreDirectory();
    if (directory.size() == 0) {
        return loadFrom(aFileName, String("looked in ") + searchPath(), aReason);
    }
    const String beside = directory + aFileName;
    if (access(beside, F_OK) == 0) {
        return loadFrom(beside, String("found beside the core as ") + beside + ", which did not load",
                        aReason);
    }
    return loadFrom(aFileName,
                    String("looked beside the core in ") + directory + ", then in " + searchPath(),
                    aReason);
}

void* osFindFunction(void* aLibrary, const char* aName) {
    dlerror();
    return dlsym(aLibrary, aName);
}

}  // namespace Kov
