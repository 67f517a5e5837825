// AssociationRegister.h: a model's associations by name, as the schema
// reaches them while classes are declared.
//
// The association handler (AssociationHandler.h) creates and completes the
// associations that a class's members name; the model keeps them.  The
// model sits above the schema, so the handler reaches the model's table
// through this interface, which the model implements and hands down
// (model/ModelHome.h).
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_ASSOCIATION_REGISTER_H
#define KOV_CORE_ENGINE_ASSOCIATION_REGISTER_H

#include <db/String.h>

namespace Kov {

class Association;

class AssociationRegister {
public:
    // The association of that name, or null.
    virtual Association* getAssociation(const String& aName) const = 0;
    // Enters anAssociation under its name, replacing an entry of that name
    // (Model::addAssociation: it claims the model's thread).
    virtual void addAssociation(Association* anAssociation) = 0;

protected:
    AssociationRegister() = default;
    AssociationRegister(const AssociationRegister&) = delete;
    AssociationRegister& operator=(const AssociationRegister&) = delete;
    // Never deleted through this interface: the model owns its implementation.
    ~AssociationRegister() = default;
};

}  // namespace Kov

#endif
