// DBDriverSelection.cpp: the base of a driver's cursor: its virtual
// destructor (a cursor made in the driver's library is deleted by the
// engine through it) and the report of how it came by its instance.
#include <db/DBDriverSelection.h>

#include <db/Instance.h>

namespace Kov {

DBDriverSelection::~DBDriverSelection() {}

bool DBDriverSelection::mayHoldOtherPartners(const ManyAssociatedInstances&) { return true; }

bool DBDriverSelection::readsInto(const Instance* aCached) {
    const bool reads = !aCached->inTransaction() && !isLeftAlone(aCached);
    myDelivery = reads ? ReadInto : AsCached;
    return reads;
}

}  // namespace Kov
