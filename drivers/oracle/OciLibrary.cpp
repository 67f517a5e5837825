// OciLibrary.cpp: dlopen and dlsym of the Oracle client, once per process.
#include <drivers/oracle/OciLibrary.h>
#include <drivers/oracle/StreamError.h>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace Kov {

// A bare file name with no directory makes dlopen search the loader's usual path.
const char* const kOciLibraryName = "libclntsh.so";

namespace {

std::string loaderReason() {
    const char* reason = dlerror();
    // dlerror returns null when no error has been recorded since its last call.
    return reason == nullptr ? "no reason given" : reason;
}

template <class F>
void resolve(void* aLibrary, const char* aName, F& aFunction) {
    // A null result means the symbol is missing, and the message names it along with the loader's
    // reason.
    aFunction = reinterpret_cast<F>(dlsym(aLibrary, aName));
    if (aFunction == nullptr) {
        throw StreamError(kStreamNoClient, std::string("The Oracle client library ") +
                                               kOciLibraryName + " has no function " + aName +
                                               ": " + loaderReason());
    }
}

OciFunctions loadFunctions() {
    // Any earlier loader error is cleared, so loaderReason reports only the reason from this load.
    dlerror();
    // RTLD_NOW resolves all of the client's symbols at once, so a missing dependency fails here;
    // RTLD_LOCAL keeps its symbols away from libraries loaded later.
    void* library = dlopen(kOciLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        throw StreamError(kStreamNoClient, std::string("The Oracle client library ") +
                                               kOciLibraryName + " could not be loaded: " +
                                               loaderReason());
    }
    OciFunctions f;
    try {
        resolve(library, "OCIEnvCreate", f.envCreate);
        resolve(library, "OCIHandleAlloc", f.handleAlloc);
        resolve(library, "OCIHandleFree", f.handleFree);
        resolve(library, "OCIDescriptorAlloc", f.descriptorAlloc);
        resolve(library, "OCIDescriptorFree", f.descriptorFree);
        resolve(library, "OCIAttrSet", f.attrSet);
        resolve(library, "OCIAttrGet", f.attrGet);
        resolve(library, "OCIServerAttach", f.serverAttach);
        resolve(library, "OCIServerDetach", f.serverDetach);
        resolve(library, "OCISessionBegin", f.sessionBegin);
        resolve(library, "OCISessionEnd", f.sessionEnd);
        resolve(library, "OCITransCommit", f.transCommit);
        resolve(library, "OCITransRollback", f.transRollback);
        resolve(library, "OCIStmtPrepare", f.stmtPrepare);
        resolve(library, "OCIBindByName", f.bindByName);
        resolve(library, "OCIDefineByPos", f.defineByPos);
        resolve(library, "OCIStmtExecute", f.stmtExecute);
        resolve(library, "OCIStmtFetch2", f.stmtFetch2);
        resolve(library, "OCIParamGet", f.paramGet);
        resolve(library, "OCIErrorGet", f.errorGet);
        resolve(library, "OCILobRead2", f.lobRead2);
        resolve(library, "OCILobWrite2", f.lobWrite2);
        resolve(library, "OCILobGetLength2", f.lobGetLength2);
    } catch (...) {
        // When a function is missing, the library is closed before rethrowing.
        dlclose(library);
        throw;
    }
    return f;
}

}  // namespace

const OciFunctions& loadOciLibrary() {
    static std::mutex lock;
    static OciFunctions functions;
    static bool loaded = false;
    // The mutex serialises first loads across threads; if loadFunctions throws, loaded stays false
    // and the next call tries again.
    std::lock_guard<std::mutex> guard(lock);
    if (!loaded) {
        functions = loadFunctions();
        loaded = true;
    }
    // After success the library is never closed, so these function pointers stay valid for the
    // life of the process.
    return functions;
}

}  // namespace Kov
