// OciHandles.h: the handles of one OCI session, shared by the session, its
// statements and their LOBs, and the check of every OCI call's result.
//
// Internal to the OCI backend.
//
// Thread-safety: used by the thread of the session.
#ifndef KOV_DRIVERS_ORACLE_OCI_HANDLES_H
#define KOV_DRIVERS_ORACLE_OCI_HANDLES_H

#include <drivers/oracle/OciDeclarations.h>
#include <drivers/oracle/OciLibrary.h>
#include <drivers/oracle/StreamBackend.h>

#include <memory>

namespace Kov {

struct OciSessionHandles {
    const OciFunctions* api = nullptr;
    oci::OCIEnv* environment = nullptr;
    oci::OCIError* error = nullptr;
    oci::OCIServer* server = nullptr;
    oci::OCISvcCtx* context = nullptr;
    oci::OCISession* session = nullptr;
    bool attached = false;
    bool loggedOn = false;

    // Throws StreamError with the error handle's code and text unless
    // aResult is a success (with or without information).
    void check(oci::sword aResult) const;
    // The same for a statement's execution, where a success with
    // information that the statement created stored code with compilation
    // errors (kCompiledWithErrors) is a failure too.
    void checkExecuted(oci::sword aResult) const;
    // kStreamNotOpen once the session has ended.
    void requireSession() const;
    // Ends the session and frees every handle; never throws.
    void release();
};

typedef std::shared_ptr<OciSessionHandles> OciSessionRef;

std::unique_ptr<StreamStatement> makeOciStatement(const OciSessionRef& aSession,
                                                  const BoundText& aText,
                                                  std::size_t aBufferRows);
std::shared_ptr<StreamLob> makeOciLob(const OciSessionRef& aSession,
                                      std::shared_ptr<void> anOwner,
                                      oci::OCILobLocator* aLocator, bool aNull);

}  // namespace Kov

#endif
