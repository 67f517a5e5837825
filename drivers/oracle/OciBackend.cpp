// OciBackend.cpp: the OCI environment and sessions: attach, log on,
// transactions, direct execution, log off.
#include <drivers/oracle/OciBackend.h>
#include <drivers/oracle/OciHandles.h>
#include <drivers/oracle/StreamError.h>

#include <cstring>
#include <string>

namespace Kov {

using namespace oci;

namespace {

// The first record of an error handle, as a StreamError.
StreamError errorOf(const OciFunctions& anApi, OCIError* anError) {
    sb4 code = 0;
    // Only the first error record is read; the zeroed buffer gives an empty message when the
    // client writes no text, and the fallback below replaces it.
    unsigned char text[2048] = {0};
    anApi.errorGet(anError, 1, nullptr, &code, text, sizeof(text), OCI_HTYPE_ERROR);
    std::string message(reinterpret_cast<char*>(text));
    // Trailing newlines and spaces are stripped from the client's text, so the message can be
    // embedded in other text.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    if (message.empty()) message = "The Oracle client reported an error without text";
    return StreamError(code, message);
}

}  // namespace

void OciSessionHandles::check(sword aResult) const {
    // Both success codes pass; any information carried by OCI_SUCCESS_WITH_INFO is not looked at
    // here.
    if (aResult == OCI_SUCCESS || aResult == OCI_SUCCESS_WITH_INFO) return;
    // Without an error handle there is no record to read, so a fixed code of -2 is raised instead.
    if (aResult == OCI_INVALID_HANDLE || error == nullptr) {
        throw StreamError(-2, "The Oracle client was given an invalid handle");
    }
    throw errorOf(*api, error);
}

void OciSessionHandles::checkExecuted(sword aResult) const {
    // A success with information is read as an error record; only kCompiledWithErrors turns it
    // into a failure, and any other information is dropped.
    if (aResult == OCI_SUCCESS_WITH_INFO && error != nullptr) {
        StreamError information = errorOf(*api, error);
        if (information.getCode() == kCompiledWithErrors) throw information;
        return;
    }
    check(aResult);
}

void OciSessionHandles::requireSession() const {
    if (!loggedOn) throw StreamError(kStreamNotOpen, "The Oracle session has ended");
}

void OciSessionHandles::release() {
    // The session is ended before the server is detached, and both come before the handles they
    // use are freed; the results of these calls are not checked.
    if (loggedOn) api->sessionEnd(context, error, session, OCI_DEFAULT);
    if (attached) api->serverDetach(server, error, OCI_DEFAULT);
    // The flags and pointers are cleared, so a second call, such as logOff followed by the
    // destructor, does nothing.
    loggedOn = attached = false;
    if (session != nullptr) api->handleFree(session, OCI_HTYPE_SESSION);
    if (context != nullptr) api->handleFree(context, OCI_HTYPE_SVCCTX);
    if (server != nullptr) api->handleFree(server, OCI_HTYPE_SERVER);
    if (error != nullptr) api->handleFree(error, OCI_HTYPE_ERROR);
    session = nullptr;
    context = nullptr;
    server = nullptr;
    error = nullptr;
}

namespace {

// Statements and LOBs made from this session share its OciSessionRef, so the handles outlive this
// object; after release() their calls raise kStreamNotOpen through requireSession.
class OciSession : public StreamSession {
public:
    explicit OciSession(OciSessionRef aHandles) : myHandles(std::move(aHandles)) {}
    ~OciSession() override { myHandles->release(); }

    std::unique_ptr<StreamStatement> prepare(const BoundText& aText,
                                             std::size_t aBufferRows) override {
        myHandles->requireSession();
        return makeOciStatement(myHandles, aText, aBufferRows);
    }

    void executeDirect(const std::string& aText) override {
        BoundText text;
        text.serverText = aText;
        // The text is prepared with one buffer row and run with an empty row, so it takes no bound
        // values; the statement is destroyed at the end of the expression.
        prepare(text, 1)->execute(StreamRow());
    }

    void commit() override {
        myHandles->requireSession();
        myHandles->check(myHandles->api->transCommit(myHandles->context, myHandles->error,
                                                     OCI_DEFAULT));
    }

    void rollback() override {
        myHandles->requireSession();
        myHandles->check(myHandles->api->transRollback(myHandles->context, myHandles->error,
                                                       OCI_DEFAULT));
    }

    void logOff() override { myHandles->release(); }

private:
    OciSessionRef myHandles;
};

template <class H>
void allocate(const OciSessionHandles& aHandles, H*& aHandle, ub4 aType) {
    void* handle = nullptr;
    // Each handle is a child of the environment; any result other than OCI_SUCCESS raises -1 and
    // leaves aHandle null, so release skips it.
    if (aHandles.api->handleAlloc(aHandles.environment, &handle, aType, 0, nullptr) !=
        OCI_SUCCESS) {
        throw StreamError(-1, "The Oracle client could not allocate a handle");
    }
    aHandle = static_cast<H*>(handle);
}

void setText(OciSessionHandles& aHandles, void* aHandle, ub4 aType, const std::string& aText,
             ub4 anAttribute) {
    aHandles.check(aHandles.api->attrSet(aHandle, aType, const_cast<char*>(aText.c_str()),
                                         static_cast<ub4>(aText.size()), anAttribute,
                                         aHandles.error));
}

}  // namespace

OciBackend& OciBackend::instance() {
    // A function-local static, built once on the first call; C++11 makes that construction
    // thread-safe.
    static OciBackend backend;
    return backend;
}

OciBackend::OciBackend() : myApi(nullptr), myEnvironment(nullptr) {}

void OciBackend::initialise() {
    const OciFunctions& api = loadOciLibrary();
    OCIEnv* environment = nullptr;
    if (api.envCreate(&environment, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0,
                      nullptr) != OCI_SUCCESS) {
        throw StreamError(-1, "The Oracle client could not create its environment");
    }
    // The members are set only after the environment exists, so a failed load or creation leaves
    // myApi null, and logOn then raises kStreamNoClient.
    myApi = &api;
    myEnvironment = environment;
}

std::unique_ptr<StreamSession> OciBackend::logOn(const std::string& aUser,
                                                 const std::string& aPassword,
                                                 const std::string& aDatabase) {
    if (myApi == nullptr) throw StreamError(kStreamNoClient, "The Oracle client is not loaded");
    // The handles sit behind a shared pointer so that statements and LOBs made later can keep them
    // alive.
    OciSessionRef handles = std::make_shared<OciSessionHandles>();
    handles->api = myApi;
    handles->environment = myEnvironment;
    try {
        allocate(*handles, handles->error, OCI_HTYPE_ERROR);
        allocate(*handles, handles->server, OCI_HTYPE_SERVER);
        allocate(*handles, handles->context, OCI_HTYPE_SVCCTX);
        allocate(*handles, handles->session, OCI_HTYPE_SESSION);
        handles->check(myApi->serverAttach(
            handles->server, handles->error,
            reinterpret_cast<const unsigned char*>(aDatabase.c_str()),
            static_cast<sb4>(aDatabase.size()), OCI_DEFAULT));
        // Each flag is set right after its call succeeds, so release() in the catch undoes exactly
        // the steps that were taken.
        handles->attached = true;
        // The server must be placed in the service context before the session begins on it; the
        // session is placed in it once it has begun.
        handles->check(myApi->attrSet(handles->context, OCI_HTYPE_SVCCTX, handles->server, 0,
                                      OCI_ATTR_SERVER, handles->error));
        setText(*handles, handles->session, OCI_HTYPE_SESSION, aUser, OCI_ATTR_USERNAME);
        setText(*handles, handles->session, OCI_HTYPE_SESSION, aPassword, OCI_ATTR_PASSWORD);
        handles->check(myApi->sessionBegin(handles->context, handles->error, handles->session,
                                           OCI_CRED_RDBMS, OCI_DEFAULT));
        handles->loggedOn = true;
        handles->check(myApi->attrSet(handles->context, OCI_HTYPE_SVCCTX, handles->session, 0,
                                      OCI_ATTR_SESSION, handles->error));
    } catch (...) {
        // Any failure, including a failed allocate, frees what was made so far before rethrowing.
        handles->release();
        throw;
    }
    return std::make_unique<OciSession>(handles);
}

}  // namespace Kov
