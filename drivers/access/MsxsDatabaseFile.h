// MsxsDatabaseFile.h: the Access database file itself: whether it exists,
// and making a new, empty one through the ODBC installer.
//
// create() asks the installer (SQLConfigDataSource, request ODBC_ADD_DSN)
// to have the Access ODBC driver make the file: the attribute list is one
// entry CREATE_DB="<file>";.  It never touches a file that exists already:
// the driver creates a database only where there is none, so that an
// existing file is never recreated or truncated, whatever the installer
// would do.  When the file exists, contains a double quote (which would end
// the attribute's value), or the installer reports failure, create()
// raises the error "MDBCREA" (context "SQLConnection::create", message
// "Could not create MS Access Database " + file) through
// Exception::handle, and throws it when the handler returns.
//
// This is the one place that calls the installer and looks at the file
// system.
//
// Thread-safety: as the installer; used on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_DATABASE_FILE_H
#define KOV_DRIVERS_ACCESS_MSXS_DATABASE_FILE_H

namespace Kov {

class MsxsDatabaseFile {
public:
    // Whether a file (or anything else) of that name exists.
    static bool exists(const char* aFile);
    // Makes a new, empty database file; raises "MDBCREA" when it cannot.
    static void create(const char* aFile);
};

}  // namespace Kov

#endif
