// SqlRemainingLinks.cpp: the search for links left of a removed object.
#include <drivers/sqlsupport/SqlRemainingLinks.h>

#include <drivers/sqlsupport/SqlLinkRefusals.h>
#include <drivers/sqlsupport/SqlReservedWords.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/Lists.h>
#include <db/Model.h>
#include <db/StoreNames.h>
#include <db/TypedHandler.h>

#include <utility>
#include <vector>

namespace Kov {

namespace {

// The many-link members an object reports, as (association, role).
class ManyMembers : public MemberOnlyHandler<ManyMembers> {
public:
    // Keeps only the many-link members; the one-link handler below does nothing, since those
    // columns sat in the object's own row.
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances*) {
        members.emplace_back(anAssociation, aRole);
    }
    void onOneAssociated(const String&, const String&, OneAssociatedInstance*,
                         Association::ConsistencyRule) {}

    std::vector<std::pair<String, String>> members;
};

// One search: its text, and the class of the partner it finds.
struct Search {
    String text;
    String partnerClass;
};

// Builds the searches for rows that still name anID under the member (anAssociation, aRole). Every
// name passes requireName before it enters a text, so a name the store cannot write throws here
// rather than in the database.
std::vector<Search> searchesOf(Association* anAssociation, const String& aRole,
                               unsigned long anID, SqlRefereeStore& aStore) {
    const String& name = anAssociation->getName();
    const String& partnerRole = anAssociation->getAssociatedRole(aRole);
    aStore.requireName(name, "association");
    aStore.requireName(partnerRole, "role");
    const String id(anID);
    std::vector<Search> searches;
    Class* partnerClass = anAssociation->getClassFor(partnerRole);
    // The partner end is one, so the link sits in a column of each concrete partner table. An
    // abstract partner class with two concrete subclasses therefore gives two searches, and each
    // answers the partner's own object id.
    if (anAssociation->getPluralityFor(partnerRole) == Association::One) {
        const PtrList<Class> concrete = partnerClass->getConcreteClasses();
        PtrListIterator<Class> each(concrete);
        while (each.next()) {
            const String& table = each.value()->getName();
            aStore.requireName(table, "class");
            searches.push_back({"SELECT KovObjectID FROM " + aStore.words().written(table) + " WHERE " +
                                    aStore.words().written(StoreNames::oneLinkColumn(partnerRole, name)) +
                                    " = " + id,
                                table});
        }
        return searches;
    }
    // The partner end is many, so the association's link table holds one column per end, named
    // from role and class. The search answers the partner's id column of rows whose own column
    // holds anID.
    Class* ownClass = anAssociation->getClassFor(aRole);
    aStore.requireName(aRole, "role");
    aStore.requireName(ownClass->getName(), "class");
    aStore.requireName(partnerClass->getName(), "class");
    searches.push_back(
        {"SELECT " +
             aStore.words().written(StoreNames::linkColumn(partnerRole, partnerClass->getName())) +
             " FROM " + aStore.words().written(name) + " WHERE " +
             aStore.words().written(StoreNames::linkColumn(aRole, ownClass->getName())) + " = " + id,
         partnerClass->getName()});
    return searches;
}

}  // namespace

// Stops at the first link any search finds, in the order the object reports its members and,
// within a member, the order of its searches. A member whose association the model does not know
// is skipped. When nothing is found, found and restricted stay false and the refusal stays empty.
SqlRemainingLink sqlFindRemainingLink(Instance* anObject, SqlRefereeStore& aStore) {
    ManyMembers many;
    anObject->handle(&many);
    Model* model = anObject->getClass()->getModel();
    SqlRemainingLink left;
    for (const auto& [name, role] : many.members) {
        Association* association = model->getAssociation(name);
        if (association == nullptr) continue;
        for (const Search& search :
             searchesOf(association, role, anObject->getObjectID(), aStore)) {
            unsigned long partner = 0;
            // Only the first row matters: one remaining link is enough to refuse, and partner
            // keeps its id for the refusal's text.
            if (!aStore.firstID(search.text, partner)) continue;
            left.found = true;
            // The association's rule chooses the text. A restricting one gives the fixed
            // restricted refusal; any other rule gives a text naming the object, the partner's
            // class and id, the association and the role.
            left.restricted = association->getConsistencyRule() == Association::Restricted;
            left.refusal = left.restricted ? sqlRestrictedRefusal()
                                           : sqlLinkedSinceRefusal(anObject, search.partnerClass,
                                                                   partner, name, role);
            return left;
        }
    }
    return left;
}

}  // namespace Kov
