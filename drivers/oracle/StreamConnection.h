// StreamConnection.h: one session with the database, for statement
// streams and for texts run directly.
//
// A connection is made over a backend (StreamBackend.h), logs on with
// "user/password[@database]" or with the three values apart, and runs
// without auto-commit: the session's transaction lasts until commit or
// rollback.  Each of the three values may hold at most 255 characters.
//
// initialise(backend) makes a backend's client ready once per process
// (the first call runs it, under a lock; later calls return at once unless
// the first one failed, which is then tried again).
//
// Logging off (also by logging on again, or by the destructor) rolls back
// what the session's transaction holds first: the client may commit open
// work when a session ends.
//
// Failures throw StreamError.  The destructor logs off and never throws.
//
// Thread-safety: a connection is used by one thread; initialise may be
// called from any thread.
#ifndef KOV_DRIVERS_ORACLE_STREAM_CONNECTION_H
#define KOV_DRIVERS_ORACLE_STREAM_CONNECTION_H

#include <drivers/oracle/StreamBackend.h>

#include <memory>
#include <string>

namespace Kov {

class StreamConnection {
public:
    // The longest user, password or database name accepted.
    static const std::size_t kMaxConnectPart = 255;

    static void initialise(StreamBackend& aBackend);

    explicit StreamConnection(StreamBackend& aBackend);
    virtual ~StreamConnection();
    StreamConnection(const StreamConnection&) = delete;
    StreamConnection& operator=(const StreamConnection&) = delete;

    // "user/password" or "user/password@database": the user is the text
    // before the first "/", the database the text after the last "@".
    void logOn(const std::string& aConnectText);
    void logOn(const std::string& aUser, const std::string& aPassword,
               const std::string& aDatabase);
    void logOff();
    bool isConnected() const { return mySession != nullptr; }

    void commit();
    void rollback();
    // Runs a text that declares no variables and gives no result.
    void executeDirect(const std::string& aText);

    // The open session; StreamError kStreamNotOpen when logged off.
    StreamSession& session();
    StreamBackend& backend() { return myBackend; }

private:
    StreamBackend& myBackend;
    std::unique_ptr<StreamSession> mySession;
};

}  // namespace Kov

#endif
