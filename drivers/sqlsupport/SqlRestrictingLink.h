// SqlRestrictingLink.h: the stored links that keep an object from being
// removed.
//
// When a class's many-link member (association A, role R) has a partner end
// of one and A restricts removals, every concrete class at the partner end
// stores the link in its column <partner role>_A, and a row whose column
// holds the object's id refuses the object's removal.  The SQL drivers
// count or test those rows in the texts they build for a removal.
//
// Thread-safety: reads the model; on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_RESTRICTING_LINK_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_RESTRICTING_LINK_H

#include <db/String.h>

#include <optional>
#include <vector>

namespace Kov {

class Class;
class Model;

struct SqlRestrictingLink {
    String partnerRole;
    // partnerRole + "_" + the association: the partner tables' column.
    String column;
    // The concrete classes at the partner end, whose tables hold the column.
    std::vector<Class*> partnerTables;
};

// The restricting link of the many-link member (anAssociation, aRole) of a
// class of aModel; nothing when the member restricts no removal (or the
// association is unknown).  Names are not checked.
std::optional<SqlRestrictingLink> sqlRestrictingLink(Model* aModel, const String& anAssociation,
                                                     const String& aRole);

}  // namespace Kov

#endif
