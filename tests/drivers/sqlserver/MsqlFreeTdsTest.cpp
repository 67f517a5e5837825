// The real path: the engine loads kovmqlm13 by name, and the driver talks
// to the ODBC driver registered as "SQL Server" (FreeTDS, in the test
// build's own odbcinst.ini).  No SQL Server runs here, so the open meets a
// loopback port that nobody listens on and must fail cleanly: the ODBC
// driver's own diagnostic in DBOPENERR, the model closed and openable
// again, nothing left allocated (the sanitizer's leak check sees to that).
#include "FleetModel.h"

#include <db/Exception.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A bound socket that never listens: connecting to it is refused.
class ClosedPort {
public:
    ClosedPort() : mySocket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (mySocket >= 0 && bind(mySocket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(mySocket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            myServer = "127.0.0.1," + std::to_string(ntohs(address.sin_port));
        }
    }
    ~ClosedPort() {
        if (mySocket >= 0) close(mySocket);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // "127.0.0.1,<port>", the host text the driver passes as SERVER.
    const std::string& server() const { return myServer; }

private:
    int mySocket;
    std::string myServer;
};

TEST(MsqlFreeTds, OpeningAgainstAClosedPortFailsWithTheOdbcDiagnostic) {
    setenv("ODBCSYSINI", KOV_TEST_ODBCINST_ROOT "/freetds", 1);
    unsetenv("ODBCINSTINI");
    ClosedPort port;
    ASSERT_FALSE(port.server().empty());
    Fleet model;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        std::string text;
        try {
            model.open("kovmqlm13", "fleet", "s3cret", "fleetdb", port.server().c_str());
            ADD_FAILURE() << "the open succeeded";
        } catch (const Kov::Exception& failure) {
            EXPECT_STREQ(failure.getCode(), "DBOPENERR");
            text = failure.asString();
        }
        EXPECT_NE(text.find("[FreeTDS][SQL Server]Unable to connect"), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << "the password is not shown";
    }
}

}  // namespace
