// OraStream.cpp: open, trace, no auto-commit.
#include <drivers/oracle/OraStream.h>

#include <db/DBDriver.h>

namespace Kov {

OraStream::OraStream() { setAutoCommit(false); }

OraStream::OraStream(DBDriver* aDriver, short aBufferRows, const String& aText,
                     StreamConnection& aConnection) {
    // Traced before it opens (opening runs a statement without inputs), so
    // that a statement that fails shows too.
    aDriver->trace(aText + ";");
    open(static_cast<std::size_t>(aBufferRows), static_cast<const char*>(aText), aConnection);
    setAutoCommit(false);
}

}  // namespace Kov
