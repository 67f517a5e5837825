// DriverResults.cpp: the base of the prepared selection a driver hands
// back.
//
// A prepared selection is made in the driver's library and deleted by the
// engine; the virtual destructor defined here makes that deletion run the
// driver's own code.  (The cursor's base, which reads what it delivers, is
// the query folder's: query/DBDriverSelection.cpp.)
#include <db/SelectionDefinition.h>

namespace Kov {

SelectionDefinition::~SelectionDefinition() {}

}  // namespace Kov
