// Handler.cpp: the handler interface's destructor, the key of its virtual
// table.
//
// Handler (db/Handler.h) is the schema's: the visitor through which an
// object reports its attributes and association members, and it names an
// association's consistency rule.  The schema's own association handler
// derives from it, so its out-of-line definitions live here, below every
// folder that walks objects with it; the names behind its text operations
// are in HandlerNames.cpp.
#include <db/Handler.h>

namespace Kov {

Handler::~Handler() {}

}  // namespace Kov
