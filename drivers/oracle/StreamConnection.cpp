// StreamConnection.cpp: log-on with checked connect values, transactions
// and direct execution over the backend's session.
#include <drivers/oracle/StreamConnection.h>
#include <drivers/oracle/StreamError.h>

#include <mutex>

namespace Kov {

namespace {

std::mutex& initLock() {
    static std::mutex lock;
    return lock;
}

void checkPart(const std::string& aPart, const char* aWhat) {
    if (aPart.size() > StreamConnection::kMaxConnectPart) {
        throw StreamError(kStreamConnectValues,
                          std::string("The ") + aWhat + " is longer than 255 characters");
    }
}

}  // namespace

void StreamConnection::initialise(StreamBackend& aBackend) {
    std::lock_guard<std::mutex> guard(initLock());
    if (aBackend.myInitialised) return;
    aBackend.initialise();
    aBackend.myInitialised = true;
}

StreamConnection::StreamConnection(StreamBackend& aBackend) : myBackend(aBackend) {}

StreamConnection::~StreamConnection() {
    try {
        logOff();
    } catch (...) {
        // A destructor reports nothing; the session is gone either way.
    }
}

void StreamConnection::logOn(const std::string& aConnectText) {
    std::size_t slash = aConnectText.find('/');
    if (slash == std::string::npos) {
        throw StreamError(kStreamConnectValues, "The connect text has no \"/\"");
    }
    std::string user = aConnectText.substr(0, slash);
    std::string rest = aConnectText.substr(slash + 1);
    std::size_t at = rest.rfind('@');
    std::string database = at == std::string::npos ? "" : rest.substr(at + 1);
    std::string password = at == std::string::npos ? rest : rest.substr(0, at);
    logOn(user, password, database);
}

void StreamConnection::logOn(const std::string& aUser, const std::string& aPassword,
                             const std::string& aDatabase) {
    checkPart(aUser, "user name");
    checkPart(aPassword, "password");
    checkPart(aDatabase, "database name");
    logOff();
    initialise(myBackend);
    mySession = myBackend.logOn(aUser, aPassword, aDatabase);
}

// A client may commit what a session left open when the session ends:
// the work of a transaction nobody committed is rolled back first.  The
// session ends also when that fails, and the failure is reported then.
void StreamConnection::logOff() {
    if (!mySession) return;
    std::unique_ptr<StreamSession> session = std::move(mySession);
    try {
        session->rollback();
    } catch (const StreamError&) {
        session->logOff();
        throw;
    }
    session->logOff();
}

void StreamConnection::commit() { session().commit(); }

void StreamConnection::rollback() { session().rollback(); }

void StreamConnection::executeDirect(const std::string& aText) {
    BoundText text = parseBindDeclarations(aText);
    if (!text.variables.empty()) {
        throw StreamError(kStreamBadDeclaration,
                          "Bind declaration: a text run directly declares no variables");
    }
    session().executeDirect(text.serverText);
}

StreamSession& StreamConnection::session() {
    if (!mySession) throw StreamError(kStreamNotOpen, "The connection is not logged on");
    return *mySession;
}

}  // namespace Kov
