// OraIDManager.cpp: the object-id connection.
#include <drivers/oracle/OraIDManager.h>

namespace Kov {

// The id stream runs on this connection itself, so the stream is a member that lives and closes
// with it.
OraIDManager::OraIDManager(StreamBackend& aBackend) : StreamConnection(aBackend) {}

OraIDManager::~OraIDManager() { myIDStream.close(); }

void OraIDManager::open(const std::string& aUser, const std::string& aPassword,
                        const std::string& aHost) {
    logOn(aUser, aPassword, aHost);
}

void OraIDManager::close() {
    // The id stream is closed first, while the connection it runs on is still logged on.
    myIDStream.close();
    logOff();
}

// The first id opens the call on this connection, and each later id rewinds the open stream, which
// runs the same call again and reads the next value.
unsigned long OraIDManager::newObjectID() {
    if (myIDStream.isOpen()) {
        myIDStream.rewind();
    } else {
        myIDStream.open(1, "BEGIN :id<unsigned,out> := oid.get; END;", *this);
    }
    unsigned long id = 0;
    myIDStream >> id;
    return id;
}

}  // namespace Kov
