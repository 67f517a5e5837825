// MsqlSelectClauseHandler.h: the select list of a class's rows.
//
// Run over a fresh object of the class, it lists "t." + column for every
// reported field in report order (KovObjectID and KovVersion first; a
// one-link member its column role + "_" + association; a many-link member
// nothing), separated by ", ".  The list ends in a blank.  Names must be
// plain SQL identifiers ("BADNAME" otherwise).
//
// Thread-safety: one handler per cursor, on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_SELECT_CLAUSE_HANDLER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_SELECT_CLAUSE_HANDLER_H

#include <db/String.h>
#include <db/TypedHandler.h>

namespace Kov {

class MsqlSelectClauseHandler : public TypedHandler<MsqlSelectClauseHandler> {
public:
    MsqlSelectClauseHandler() = default;
    ~MsqlSelectClauseHandler() override;

    // The list with its last "," removed.
    String getSelectList() const;


private:
    friend class TypedHandler<MsqlSelectClauseHandler>;

    template <class T>
    void onAttribute(const String& aName, T&) {
        addColumn(aName);
    }
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule);

    void addColumn(const String& aName);

    String mySelectList;
};

}  // namespace Kov

#endif
