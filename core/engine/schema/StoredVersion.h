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
// store: the driver's text, or one naming the version (aKind "model" or
// "class") where the driver gave none, so that the refusal never reads as
// no refusal at all.
inline String unreadableVersionText(DBDriver* aDriver, const char* aKind, const String& aName) {
    const String& text = aDriver->getErrorMessage();
    if (text.size() > 0) return text;
    return String("The store's version of the ") + aKind + " " + aName + " could not be read";
}

}  // namespace Kov

#endif
