// OraTexts.h: every text the Oracle driver builds for the archive model,
// by name, in a fixed order: the bootstrap of an empty schema, each
// class's and association's storage, each class's package calls and a
// set of selections.  The golden-text test compares them with
// golden/archive.txt; the grammar test parses them.
#ifndef KOV_TESTS_DRIVERS_ORACLE_ORA_TEXTS_H
#define KOV_TESTS_DRIVERS_ORACLE_ORA_TEXTS_H

#include "OraTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace oratest {

using namespace Kov;

typedef std::vector<std::pair<std::string, std::string>> NamedTexts;

// Runs the driver through every text-making path on aFixture's objects.
NamedTexts archiveTexts(ScriptedBackend& aBackend, OraDriver& aDriver,
                        Archive::ArchiveModel& aModel, std::ostringstream& aTrace);

// A text with its bind declarations taken out, as the database gets it.
std::string serverText(const std::string& aText);

}  // namespace oratest

#endif
