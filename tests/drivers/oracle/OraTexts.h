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
// The texts aBackend ran, as the server got them, each SQL statement ended
// by ";" as a script has it (for the PL/SQL grammar check).
std::vector<std::string> scriptTexts(const ScriptedBackend& aBackend);

// The texts compared with the reviewed golden file aFile (in the golden
// folder) section by section, so that a difference names its text;
// KOV_UPDATE_GOLDEN=1 rewrites the file instead (then read the difference
// before committing it).
::testing::AssertionResult matchesGoldenFile(const char* aFile, const NamedTexts& someTexts);

// The traced texts of a store's operations since the last call.
std::string takeTrace(std::ostringstream& aTrace);
// The add, change and refresh calls of aClass's package.
std::string callTexts(Class* aClass);
// The SELECT of aSelection for each concrete class.
std::string selectTexts(OraDriver& aDriver, Selection& aSelection);

}  // namespace oratest

#endif
