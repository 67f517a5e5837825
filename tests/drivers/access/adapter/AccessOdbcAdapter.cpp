// AccessOdbcAdapter.cpp: the ODBC driver that the Access driver's tests
// register as "Microsoft Access Driver (*.mdb)", a thin adapter over
// Debian's SQLite ODBC driver.
//
// No Access ODBC driver exists on Linux.  This library stands in for one
// with these functions of its own:
//   SQLDriverConnect  takes the connection text the Access driver writes
//       ("Driver=...;DBQ=<file>;UID=..;PWD=..;"), accepts and drops UID
//       and PWD, and connects the SQLite driver to the file DBQ names,
//       which must exist already (the SQLite driver would otherwise make
//       it);
//   ConfigDSN  answers the installer's request ODBC_ADD_DSN with the
//       attribute CREATE_DB="<file>" by creating an empty database file,
//       and only when no file of that name exists;
//   SQLError, SQLGetDiagRec  the SQLite driver's diagnostics, but for a
//       statement naming a table or view that is not there: Access
//       answers that with its own SQLSTATE, 42S02 (S0002 to an ODBC 2
//       application), where SQLite has only its general HY000 (S1000), and
//       the drivers tell a missing table from other failures by it.
// Every other ODBC function is the SQLite driver's own: the library is
// linked against it, so the driver manager, which looks each function up
// in this library and its dependencies, finds them there.  No SQL text is
// changed on its way.
//
// The SQLite database runs in write-ahead-log mode, so that one
// connection reading does not keep another from writing, as in a
// database with row locks; a connection that must wait for another's
// write waits up to the busy timeout below.
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#define KOV_ADAPTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The file name of the SQLite driver this library is linked against.
constexpr const char* sqliteDriver = KOV_SQLITE_ODBC_DRIVER;
// How long a connection waits for another's write, in milliseconds.
constexpr const char* busyTimeout = "10000";

// The attributes of a connection text, "name=value;" each, a value
// optionally between braces with "}}" for "}".  Names compare without
// regard to case.
std::string attribute(const std::string& aText, const char* aName) {
    std::size_t at = 0;
    while (at < aText.size()) {
        const std::size_t equals = aText.find('=', at);
        if (equals == std::string::npos) break;
        const std::string name = aText.substr(at, equals - at);
        std::string value;
        std::size_t next = equals + 1;
        if (next < aText.size() && aText[next] == '{') {
            ++next;
            while (next < aText.size()) {
                if (aText[next] == '}') {
                    if (next + 1 < aText.size() && aText[next + 1] == '}') {
                        value += '}';
                        next += 2;
                        continue;
                    }
                    ++next;
                    break;
                }
                value += aText[next++];
            }
            next = aText.find(';', next);
        } else {
            const std::size_t end = aText.find(';', next);
            value = aText.substr(next, end == std::string::npos ? std::string::npos : end - next);
            next = end;
        }
        if (strcasecmp(name.c_str(), aName) == 0) return value;
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return "";
}

std::string textOf(SQLCHAR* aText, SQLSMALLINT aLength) {
    if (aText == nullptr) return "";
    const char* text = reinterpret_cast<const char*>(aText);
    return aLength == SQL_NTS ? std::string(text) : std::string(text, aLength);
}

// A function of the SQLite driver, which is loaded already, as a
// dependency of this library.
template <class Function>
Function sqliteFunction(const char* aName) {
    static void* theLibrary = [] {
        void* library = ::dlopen(sqliteDriver, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        return library != nullptr ? library : ::dlopen(sqliteDriver, RTLD_NOW | RTLD_LOCAL);
    }();
    return theLibrary != nullptr ? reinterpret_cast<Function>(::dlsym(theLibrary, aName))
                                 : nullptr;
}

using DriverConnect = SQLRETURN(SQL_API*)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                          SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT);
using Error = SQLRETURN(SQL_API*)(SQLHENV, SQLHDBC, SQLHSTMT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                  SQLSMALLINT, SQLSMALLINT*);
using GetDiagRec = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*,
                                       SQLINTEGER*, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*);

// Gives a record of SQLite's "no such table" Access's SQLSTATE for it, in
// the ODBC version the SQLite driver answered in.
void markMissingTable(SQLCHAR* aState, const SQLCHAR* aMessage) {
    if (aState == nullptr || aMessage == nullptr) return;
    if (std::strstr(reinterpret_cast<const char*>(aMessage), "no such table") == nullptr) return;
    const char* state = reinterpret_cast<const char*>(aState);
    if (std::strcmp(state, "HY000") == 0) std::memcpy(aState, "42S02", 6);
    if (std::strcmp(state, "S1000") == 0) std::memcpy(aState, "S0002", 6);
}

// The file of a CREATE_DB="<file>" entry of an installer attribute list
// (entries each ending with a zero, the list with an empty one).
std::string fileToCreate(const char* someAttributes) {
    for (const char* entry = someAttributes; entry && *entry; entry += std::strlen(entry) + 1) {
        const std::string text(entry);
        const std::string key = "CREATE_DB=";
        if (strncasecmp(text.c_str(), key.c_str(), key.size()) != 0) continue;
        std::string value = text.substr(key.size());
        while (!value.empty() && (value.back() == ';' || value.back() == ' ')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return "";
}

}  // namespace

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC aConnection, SQLHWND aWindow,
                                                      SQLCHAR* aText, SQLSMALLINT aLength,
                                                      SQLCHAR* anOut, SQLSMALLINT anOutSize,
                                                      SQLSMALLINT* anOutLength,
                                                      SQLUSMALLINT aCompletion) {
    const DriverConnect connect = sqliteFunction<DriverConnect>("SQLDriverConnect");
    if (connect == nullptr) return SQL_ERROR;
    const std::string file = attribute(textOf(aText, aLength), "DBQ");
    // NoCreat: a missing file is an error of the SQLite driver's own, with
    // its diagnostics, instead of a new database.
    std::string text = "Database=" + file + ";NoCreat=1;JournalMode=WAL;Timeout=" +
                       busyTimeout + ";";
    return connect(aConnection, aWindow, reinterpret_cast<SQLCHAR*>(text.data()),
                   static_cast<SQLSMALLINT>(text.size()), anOut, anOutSize, anOutLength,
                   aCompletion);
}

KOV_ADAPTER_EXPORT BOOL ConfigDSN(HWND, WORD aRequest, LPCSTR, LPCSTR someAttributes) {
    if (aRequest != ODBC_ADD_DSN) return 0;
    const std::string file = fileToCreate(someAttributes);
    if (file.empty()) return 0;
    // O_EXCL: an existing file is never truncated or replaced.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0) return 0;
    return ::close(descriptor) == 0 ? 1 : 0;
}

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLError(SQLHENV anEnvironment, SQLHDBC aConnection,
                                              SQLHSTMT aStatement, SQLCHAR* aState,
                                              SQLINTEGER* aNativeError, SQLCHAR* aMessage,
                                              SQLSMALLINT aMessageSize, SQLSMALLINT* aLength) {
    const Error error = sqliteFunction<Error>("SQLError");
    if (error == nullptr) return SQL_ERROR;
    const SQLRETURN code = error(anEnvironment, aConnection, aStatement, aState, aNativeError,
                                 aMessage, aMessageSize, aLength);
    if (SQL_SUCCEEDED(code)) markMissingTable(aState, aMessage);
    return code;
}

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT aType, SQLHANDLE aHandle,
                                                   SQLSMALLINT aRecord, SQLCHAR* aState,
                                                   SQLINTEGER* aNativeError, SQLCHAR* aMessage,
                                                   SQLSMALLINT aMessageSize,
                                                   SQLSMALLINT* aLength) {
    const GetDiagRec getDiagRec = sqliteFunction<GetDiagRec>("SQLGetDiagRec");
    if (getDiagRec == nullptr) return SQL_ERROR;
    const SQLRETURN code = getDiagRec(aType, aHandle, aRecord, aState, aNativeError, aMessage,
                                      aMessageSize, aLength);
    if (SQL_SUCCEEDED(code)) markMissingTable(aState, aMessage);
    return code;
}
