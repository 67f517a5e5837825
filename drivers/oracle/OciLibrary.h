// OciLibrary.h: the Oracle client library, loaded at run time.
//
// The plug-in links against no Oracle library: the first time a session is
// needed, load() opens "libclntsh.so" with the dynamic loader (found on the
// loader's usual path: LD_LIBRARY_PATH, the ld.so cache, the run path) and
// looks up every function the OCI backend calls.  A client that is missing,
// or lacks one of the functions, raises StreamError kStreamNoClient whose
// message names the library and gives the loader's own reason.  The
// library stays loaded until the process ends.
//
// Thread-safety: load() may be called from any thread; it loads once.
#ifndef KOV_DRIVERS_ORACLE_OCI_LIBRARY_H
#define KOV_DRIVERS_ORACLE_OCI_LIBRARY_H

#include <drivers/oracle/OciDeclarations.h>

namespace Kov {

// The client library's file name, as the loader is asked for it.
extern const char* const kOciLibraryName;

struct OciFunctions {
    oci::OCIEnvCreateFn envCreate;
    oci::OCIHandleAllocFn handleAlloc;
    oci::OCIHandleFreeFn handleFree;
    oci::OCIDescriptorAllocFn descriptorAlloc;
    oci::OCIDescriptorFreeFn descriptorFree;
    oci::OCIAttrSetFn attrSet;
    oci::OCIAttrGetFn attrGet;
    oci::OCIServerAttachFn serverAttach;
    oci::OCIServerDetachFn serverDetach;
    oci::OCISessionBeginFn sessionBegin;
    oci::OCISessionEndFn sessionEnd;
    oci::OCITransFn transCommit;
    oci::OCITransFn transRollback;
    oci::OCIStmtPrepareFn stmtPrepare;
    oci::OCIBindByNameFn bindByName;
    oci::OCIDefineByPosFn defineByPos;
    oci::OCIStmtExecuteFn stmtExecute;
    oci::OCIStmtFetch2Fn stmtFetch2;
    oci::OCIParamGetFn paramGet;
    oci::OCIErrorGetFn errorGet;
    oci::OCILobRead2Fn lobRead2;
    oci::OCILobWrite2Fn lobWrite2;
    oci::OCILobGetLength2Fn lobGetLength2;
};

// The client's functions, loading the library on the first call.
const OciFunctions& loadOciLibrary();

}  // namespace Kov

#endif
