// FilesUpgrade.h: carrying a class's records from the layout they were
// written in into the layout the class declares now.
//
// An upgrade keeps every field and association end by name: a field the
// declaration still has keeps its values, a new one starts empty, one the
// declaration dropped goes.  A field whose kind (or String maximum length)
// changed is converted value by value, and only where the value survives
// exactly: a number into another number kind that holds it, a number or
// bool into a String as its shortest text, a String back into a number or
// bool when it is that text exactly, a String into a Blob, a Blob without
// NUL bytes into a String, a String into a shorter one when it fits.  The
// first value that cannot be kept fails the whole upgrade with a message
// naming the field and the object; nothing is changed then.  An end that
// became a one-end keeps its partner only where there is at most one.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_UPGRADE_H
#define KOV_DRIVERS_FILES_FILES_UPGRADE_H

#include <drivers/files/FTable.h>
#include <drivers/files/FilesRecord.h>

#include <string>

namespace Kov {

// What differs between a stored layout and the declared one, for messages
// (an empty text when they are the same).
std::string describeLayoutChange(const FLayout& aStored, const FLayout& aDeclared);

// aTo's records: every record of aFrom carried into aTo's layout.  False,
// with a message and aTo as it was, at the first value that cannot be kept.
bool upgradeTable(const FTable& aFrom, FTable& aTo, std::string& anError);

}  // namespace Kov

#endif
