// MsxsDatabaseFile.cpp: the database file through stat and the installer.
#include <drivers/access/MsxsDatabaseFile.h>

#include <drivers/access/MsxsDialect.h>

#include <db/Exception.h>
#include <db/String.h>

#include <odbcinst.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace Kov {

namespace {

[[noreturn]] void refuse(const char* aFile) {
    Exception report(Exception::Error, "MDBCREA", "SQLConnection::create",
                     String("Could not create MS Access Database ") + aFile);
    // The error handler sees the report first; the throw after it means the caller gets the
    // exception even when the handler returns.
    report.handle();
    throw report;
}

}  // namespace

bool MsxsDatabaseFile::exists(const char* aFile) {
    struct stat status;
    // A null name counts as absent; stat succeeds for any entry of that name, not only for a
    // regular file.
    return aFile != nullptr && ::stat(aFile, &status) == 0;
}

void MsxsDatabaseFile::create(const char* aFile) {
    const char* file = aFile ? aFile : "";
    // A null name is treated as empty, and is refused like a name containing a double quote, which
    // would end the CREATE_DB value, or a name that already exists.
    if (*file == '\0' || std::strchr(file, '"') != nullptr || exists(file)) refuse(file);
    // One entry, then the empty entry that ends the list.
    std::string attributes = std::string("CREATE_DB=\"") + file + "\";";
    // The installer reads entries that each end in a NUL, with an empty entry ending the list;
    // these two NULs end the one entry and then the list.
    attributes.push_back('\0');
    attributes.push_back('\0');
    if (!SQLConfigDataSource(nullptr, ODBC_ADD_DSN, MsxsDialect::driverName,
                             attributes.c_str())) {
        refuse(file);
    }
}

}  // namespace Kov
