// MsxsUpdateHandler.h: the assignments of an UPDATE of every value column
// of a class table, each with the typed parameter marker of its value.
//
// In report order: "<column> = ?unsigned?" for unsigned long and unsigned
// int, "<column> = ?int?" for long and int, "<column>= ?char[N]?" for a
// String of maximum length N, " = ?bool?", " = ?float?", " = ?double?",
// " = ?timestamp?", " = ?void?" for the others; a link member assigns
// nothing: an object's links change only through link operations, which
// compare and set their columns (SqlLinkEnds.h).  The list includes
// KovObjectID and KovVersion, so an update writes the object id
// (unchanged) and the new version.  The values follow in the same order
// (the shared set handler, without links).
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_UPDATE_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_UPDATE_HANDLER_H

#include <drivers/sqlsupport/SqlParameterHandler.h>

#include <db/String.h>
#include <db/TypedHandler.h>

namespace Kov {

class MsxsUpdateHandler : public TypedHandler<MsxsUpdateHandler> {
public:
    MsxsUpdateHandler();
    ~MsxsUpdateHandler() override;

    // The assignments, separated by ", " (the last separator removed).
    String getAssignments() const;


private:
    friend class TypedHandler<MsxsUpdateHandler>;

    // Each column with the marker the insert uses for its type.
    template <class T>
    void onAttribute(const String& aName, T& aValue) {
        assign(aName, String(" = ") + SqlParameterHandler::marker(aValue));
    }
    void onString(const String& aName, String&, int aMaxLength);
    void onOneAssociated(const String&, const String&, OneAssociatedInstance*,
                         Association::ConsistencyRule) {}

    void assign(const String& aName, const String& anAssignment);

    String myAssignments;
};

}  // namespace Kov

#endif
