// StoredVersion.h: reading a version the store records, telling a record
// that is not there from one that could not be read.
//
// DBDriver::getVersion answers 0 both for a store without the record and
// for a read that failed; a driver tells the second by the status
// StatusUnreadable.  Taking a failed read for a missing record would make
// an existing store look new (no check for a newer store, every class
// table rebuilt), so the engine reads versions only through this.
//
// Thread-safety: on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_SCHEMA_STORED_VERSION_H
#define KOV_CORE_ENGINE_SCHEMA_STORED_VERSION_H

#include <db/DBDriver.h>
#include <db/String.h>

namespace Kov {

// The version aDriver records for (aName, aKind) in aVersion (0 when it
// has none); false when the driver could not read it, its text then in
// getErrorMessage().
inline bool readStoredVersion(DBDriver* aDriver, const String& aName, const char* aKind,
                              int& aVersion) {
    aDriver->getStatus() = DBDriver::StatusNone;
    aVersion = aDriver->getVersion(aName, aKind);
    return aDriver->getStatus() != DBDriver::StatusUnreadable;
}

// Why readStoredVersion() answered false, for the error that refuses the
// store: the record that could not be read (aRecord, "the version of the
// class Book"), and the driver's text as its cause (driverCause) where it
// gave one.
String unreadableVersionText(DBDriver* aDriver, const String& aRecord);

// A driver's text as the cause in a message of the engine's own.  Where the
// driver kept the full text of an exception ("ERROR IN 42S02 [ODBCLib]
// Invalid object name 'kovmodel'", as the SQL stores keep a failed read or
// write of their versions), its message comes first and its code and
// context after it in parentheses, so that the engine's error holds one
// severity prefix, its own; line ends at the end go.
String driverCause(const String& aText);

}  // namespace Kov

#endif
