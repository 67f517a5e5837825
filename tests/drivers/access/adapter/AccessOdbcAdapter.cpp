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
//       the drivers tell a missing table from other failures by it;
//   SQLPrepare, SQLExecDirect  refuse, as Access does, a text that names
//       something with a name longer than Access takes (64 characters), or
//       that inserts a row of kovmodel whose name is longer than its
//       column holds (VARCHAR(30)), which SQLite would take: such a
//       statement never reaches SQLite, and its record (SQLError,
//       SQLGetDiagRec, SQLGetDiagField) is Access's, until the statement
//       handle is used or freed again (tests/support/LongNames.h).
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

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "tests/support/LongNames.h"

#define KOV_ADAPTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The file name of the SQLite driver this library is linked against.
constexpr const char* sqliteDriver = KOV_SQLITE_ODBC_DRIVER;
// How long a connection waits for another's write, in milliseconds.
constexpr const char* busyTimeout = "10000";
// The longest name Access takes, and the longest kovmodel's column name
// holds.
constexpr std::size_t longestName = 64;
constexpr std::size_t longestRecordedName = 30;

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

// A record of Access's own for a statement the adapter refused: the
// SQLSTATE of an ODBC 3 and of an ODBC 2 application, the native code and
// the message.
struct Refusal {
    const char* state;
    const char* oldState;
    SQLINTEGER native;
    std::string message;
};

// The refused statements by handle; the driver manager may call from
// several threads, each with its own statements.
std::mutex theRefusalsLock;
std::map<SQLHSTMT, Refusal> theRefusals;

void forgetRefusal(SQLHSTMT aStatement) {
    std::lock_guard<std::mutex> lock(theRefusalsLock);
    theRefusals.erase(aStatement);
}

// Whether Access refuses aText, keeping its record for aStatement.
bool refused(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aLength) {
    forgetRefusal(aStatement);
    if (aText == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(aText);
    const std::string statement =
        aLength == SQL_NTS ? std::string(text) : std::string(text, static_cast<std::size_t>(aLength));
    Refusal refusal;
    const std::string name = kovtest::nameOver(statement, longestName);
    if (!name.empty()) {
        refusal = {"42000", "37000", -1002,
                   "[Microsoft][ODBC Microsoft Access Driver] '" + name +
                       "' is not a valid name. Make sure that it does not include invalid "
                       "characters or punctuation and that it is not too long."};
    } else if (!kovtest::recordedNameOver(statement, longestRecordedName).empty()) {
        refusal = {"22001", "22001", -1609,
                   "[Microsoft][ODBC Microsoft Access Driver] The field is too small to accept "
                   "the amount of data you attempted to add. Try inserting or pasting less data."};
    } else {
        return false;
    }
    std::lock_guard<std::mutex> lock(theRefusalsLock);
    theRefusals[aStatement] = refusal;
    return true;
}

// The refusal kept for aStatement; false when there is none.
bool refusalOf(SQLHSTMT aStatement, Refusal& aRefusal) {
    std::lock_guard<std::mutex> lock(theRefusalsLock);
    const auto found = theRefusals.find(aStatement);
    if (found == theRefusals.end()) return false;
    aRefusal = found->second;
    return true;
}

// Copies a refusal's record out as the diagnostic functions do.
SQLRETURN giveRecord(const Refusal& aRefusal, const char* aState, SQLCHAR* aStateOut,
                     SQLINTEGER* aNativeError, SQLCHAR* aMessage, SQLSMALLINT aMessageSize,
                     SQLSMALLINT* aLength) {
    if (aStateOut != nullptr) std::memcpy(aStateOut, aState, 6);
    if (aNativeError != nullptr) *aNativeError = aRefusal.native;
    const std::string& message = aRefusal.message;
    if (aLength != nullptr) *aLength = static_cast<SQLSMALLINT>(message.size());
    if (aMessage != nullptr && aMessageSize > 0) {
        const std::size_t room = static_cast<std::size_t>(aMessageSize) - 1;
        const std::size_t copied = std::min(room, message.size());
        std::memcpy(aMessage, message.data(), copied);
        aMessage[copied] = '\0';
        if (copied < message.size()) return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

using Prepare = SQLRETURN(SQL_API*)(SQLHSTMT, SQLCHAR*, SQLINTEGER);

// The SQLite driver's aFunction (SQLPrepare or SQLExecDirect) with the
// text, unless Access refuses it.
SQLRETURN unlessRefused(const char* aFunction, SQLHSTMT aStatement, SQLCHAR* aText,
                        SQLINTEGER aLength) {
    if (refused(aStatement, aText, aLength)) return SQL_ERROR;
    const Prepare function = sqliteFunction<Prepare>(aFunction);
    if (function == nullptr) return SQL_ERROR;
    return function(aStatement, aText, aLength);
}

using FreeStmt = SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT);
using FreeHandle = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE);
using GetDiagField = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT,
                                         SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);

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
    Refusal refusal;
    if (aStatement != nullptr && refusalOf(aStatement, refusal)) {
        // SQLError hands out each record once.
        forgetRefusal(aStatement);
        return giveRecord(refusal, refusal.oldState, aState, aNativeError, aMessage, aMessageSize,
                          aLength);
    }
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
    Refusal refusal;
    if (aType == SQL_HANDLE_STMT && refusalOf(aHandle, refusal)) {
        if (aRecord != 1) return SQL_NO_DATA;
        return giveRecord(refusal, refusal.state, aState, aNativeError, aMessage, aMessageSize,
                          aLength);
    }
    const GetDiagRec getDiagRec = sqliteFunction<GetDiagRec>("SQLGetDiagRec");
    if (getDiagRec == nullptr) return SQL_ERROR;
    const SQLRETURN code = getDiagRec(aType, aHandle, aRecord, aState, aNativeError, aMessage,
                                      aMessageSize, aLength);
    if (SQL_SUCCEEDED(code)) markMissingTable(aState, aMessage);
    return code;
}

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT aType, SQLHANDLE aHandle,
                                                     SQLSMALLINT aRecord, SQLSMALLINT anIdentifier,
                                                     SQLPOINTER anInfo, SQLSMALLINT aSize,
                                                     SQLSMALLINT* aLength) {
    Refusal refusal;
    if (aType == SQL_HANDLE_STMT && refusalOf(aHandle, refusal)) {
        switch (anIdentifier) {
            case SQL_DIAG_NUMBER:
                if (anInfo != nullptr) *static_cast<SQLINTEGER*>(anInfo) = 1;
                return SQL_SUCCESS;
            case SQL_DIAG_RETURNCODE:
                if (anInfo != nullptr) *static_cast<SQLRETURN*>(anInfo) = SQL_ERROR;
                return SQL_SUCCESS;
            case SQL_DIAG_SQLSTATE:
            case SQL_DIAG_MESSAGE_TEXT: {
                if (aRecord != 1) return SQL_NO_DATA;
                const std::string text =
                    anIdentifier == SQL_DIAG_SQLSTATE ? refusal.state : refusal.message;
                if (aLength != nullptr) *aLength = static_cast<SQLSMALLINT>(text.size());
                if (anInfo != nullptr && aSize > 0) {
                    const std::size_t copied =
                        std::min(static_cast<std::size_t>(aSize) - 1, text.size());
                    std::memcpy(anInfo, text.data(), copied);
                    static_cast<char*>(anInfo)[copied] = '\0';
                }
                return SQL_SUCCESS;
            }
            case SQL_DIAG_NATIVE:
                if (aRecord != 1) return SQL_NO_DATA;
                if (anInfo != nullptr) *static_cast<SQLINTEGER*>(anInfo) = refusal.native;
                return SQL_SUCCESS;
            default:
                break;
        }
    }
    const GetDiagField getDiagField = sqliteFunction<GetDiagField>("SQLGetDiagField");
    if (getDiagField == nullptr) return SQL_ERROR;
    return getDiagField(aType, aHandle, aRecord, anIdentifier, anInfo, aSize, aLength);
}

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT aStatement, SQLCHAR* aText,
                                                SQLINTEGER aLength) {
    return unlessRefused("SQLPrepare", aStatement, aText, aLength);
}

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT aStatement, SQLCHAR* aText,
                                                   SQLINTEGER aLength) {
    return unlessRefused("SQLExecDirect", aStatement, aText, aLength);
}

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT aStatement, SQLUSMALLINT anOption) {
    if (anOption == SQL_DROP) forgetRefusal(aStatement);
    const FreeStmt freeStmt = sqliteFunction<FreeStmt>("SQLFreeStmt");
    if (freeStmt == nullptr) return SQL_ERROR;
    return freeStmt(aStatement, anOption);
}

KOV_ADAPTER_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT aType, SQLHANDLE aHandle) {
    if (aType == SQL_HANDLE_STMT) forgetRefusal(aHandle);
    const FreeHandle freeHandle = sqliteFunction<FreeHandle>("SQLFreeHandle");
    if (freeHandle == nullptr) return SQL_ERROR;
    return freeHandle(aType, aHandle);
}
