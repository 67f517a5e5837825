// OraStream.h: the statement stream every Oracle driver statement runs
// through.
//
// Made with a driver, a row-buffer size, a text and a connection, it hands
// the text followed by ";" to the driver's trace, opens the stream and
// switches auto-commit off: the statement works inside the connection's
// transaction.  A text that fails to open is traced all the same, as the
// other stores trace every statement before it runs.  Made with no
// arguments it is closed and is opened later, untraced (the object-id call
// and selection cursors).  The destructor closes it.
//
// Thread-safety: used by the thread of the driver that made it.
#ifndef KOV_DRIVERS_ORACLE_ORA_STREAM_H
#define KOV_DRIVERS_ORACLE_ORA_STREAM_H

#include <drivers/oracle/StatementStream.h>

#include <db/String.h>

namespace Kov {

class DBDriver;

class OraStream : public StatementStream {
public:
    OraStream();
    OraStream(DBDriver* aDriver, short aBufferRows, const String& aText,
              StreamConnection& aConnection);
};

}  // namespace Kov

#endif
