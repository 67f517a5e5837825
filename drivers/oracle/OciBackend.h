// OciBackend.h: the statement streams' backend over the Oracle Call
// Interface.
//
// One process-wide backend (instance()) holds the OCI environment, made in
// threaded mode at initialise(), which first loads the client library
// (OciLibrary.h): without a client every log-on fails with StreamError
// kStreamNoClient naming the library and the loader's reason.  Each
// session attaches to its database and begins a user session of its own;
// statements bind their variables by name into buffers of their own,
// define a query's columns as arrays of the stream's buffer size, and
// hand out LOB locators that stay valid until their statement fetches
// again or goes.  Database errors become StreamError with the Oracle error
// number and the server's text.
//
// Thread-safety: initialise is serialised by StreamConnection; sessions are
// independent of each other (threaded environment).
#ifndef KOV_DRIVERS_ORACLE_OCI_BACKEND_H
#define KOV_DRIVERS_ORACLE_OCI_BACKEND_H

#include <drivers/oracle/StreamBackend.h>

namespace Kov {

struct OciFunctions;
namespace oci {
struct OCIEnv;
}

class OciBackend : public StreamBackend {
public:
    static OciBackend& instance();

    void initialise() override;
    std::unique_ptr<StreamSession> logOn(const std::string& aUser, const std::string& aPassword,
                                         const std::string& aDatabase) override;

private:
    OciBackend();

    const OciFunctions* myApi;
    oci::OCIEnv* myEnvironment;
};

}  // namespace Kov

#endif
