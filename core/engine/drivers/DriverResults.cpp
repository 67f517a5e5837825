// DriverResults.cpp: the bases of what a driver hands back for a selection.
//
// A prepared selection and a cursor are made in the driver's library and
// deleted by the engine; the virtual destructors defined here make that
// deletion run the driver's own code.
#include <db/DBDriverSelection.h>
#include <db/SelectionDefinition.h>

namespace Kov {

SelectionDefinition::~SelectionDefinition() {}

DBDriverSelection::~DBDriverSelection() {}

}  // namespace Kov
