// MsxsColumnHandler.h: the column list of a class table, in the order in
// which an instance reports its fields.
//
// Every attribute adds its name, a one-link member role + "_" +
// association, a many-link member nothing; getColumns gives the names
// separated by ", ".  The order is that of the table's columns and of the
// parameter markers and values of the shared handlers, so an INSERT, a
// SELECT and their values always agree.
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_COLUMN_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_COLUMN_HANDLER_H

#include <db/String.h>
#include <db/TypedHandler.h>

namespace Kov {

class MsxsColumnHandler : public TypedHandler<MsxsColumnHandler> {
public:
    // aPrefix goes before every name ("t." for a selection's select list).
    explicit MsxsColumnHandler(const char* aPrefix = "");
    ~MsxsColumnHandler() override;

    // The names, separated by ", " (the last separator removed).
    String getColumns() const;


private:
    friend class TypedHandler<MsxsColumnHandler>;

    template <class T>
    void onAttribute(const String& aName, T&) {
        add(aName);
    }
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule);

    void add(const String& aName);

    String myPrefix;
    String myColumns;
};

}  // namespace Kov

#endif
