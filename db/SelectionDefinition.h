// SelectionDefinition.h: a driver's prepared form of one selection.
//
// A driver derives its own and keeps in it whatever it prepared (query
// texts, the understood parts of the condition, the snapshot pointer).  It
// is made once per selection by DBDriver::defineSelection, shared by the
// cursors of every concrete class, owned by the selection and deleted
// before the snapshot it was made from.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DB_SELECTION_DEFINITION_H
#define KOV_DB_SELECTION_DEFINITION_H

#include <db/Export.h>

namespace Kov {

class KOV_API SelectionDefinition {
public:
    SelectionDefinition() = default;
    virtual ~SelectionDefinition();
    SelectionDefinition(const SelectionDefinition&) = delete;
    SelectionDefinition& operator=(const SelectionDefinition&) = delete;
};

}  // namespace Kov

#endif
