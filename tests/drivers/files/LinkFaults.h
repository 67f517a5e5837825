// LinkFaults.h: what is wrong with the links a flat-file store holds, read
// by a driver of its own: a link to an object no class holds, or the two
// ends of a link that disagree (the partner's end holds the object another
// number of times than the object's end holds the partner: a one-end that
// names it while the many-end lists it not, a desk two persons name).
#ifndef KOV_TESTS_DRIVERS_FILES_LINK_FAULTS_H
#define KOV_TESTS_DRIVERS_FILES_LINK_FAULTS_H

#include <drivers/files/FilesDriver.h>

#include <db/lib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kovtest {

// Each fault as "Book 3 Holds_shelf -> 1: Shelf 1 Holds_items holds it 0
// times", empty for a store whose links agree.  Reads every concrete class
// of aModel through aDriver.
inline std::vector<std::string> linkFaults(Kov::FilesDriver& aDriver, Kov::Model& aModel) {
    struct Stored {
        std::string className;
        const Kov::FTable* table;
        const Kov::FObject* record;
    };
    std::map<uint32_t, Stored> byID;
    std::vector<std::string> faults;
    Kov::ValPtrHashtableIterator<String, Kov::Class> classes(aModel.getClasses());
    while (classes.next()) {
        if (classes.value()->isAbstract()) continue;
        const Kov::FTable* table = aDriver.getTable(classes.value());
        if (table == nullptr) {
            faults.push_back(std::string("the class ") +
                             static_cast<const char*>(classes.value()->getName()) +
                             " can not be read: " +
                             static_cast<const char*>(aDriver.getErrorMessage()));
            continue;
        }
        table->forEach([&](const Kov::FObject& aRecord) {
            byID[aRecord.getID()] =
                Stored{static_cast<const char*>(classes.value()->getName()), table, &aRecord};
        });
    }
    auto count = [](const Kov::FAssociation& anEnd, uint32_t anID) {
        return anEnd.isOneEnd() ? (anEnd.partner() == anID ? 1 : 0)
                                : std::count(anEnd.partners().begin(), anEnd.partners().end(), anID);
    };
    for (const auto& [id, stored] : byID) {
        const std::vector<Kov::FEnd>& ends = stored.table->layout().ends();
        for (size_t i = 0; i < ends.size(); ++i) {
            const Kov::FAssociation& links = stored.record->ends()[i];
            std::vector<uint32_t> partners = links.isOneEnd() ? std::vector<uint32_t>{links.partner()}
                                                              : links.partners();
            partners.erase(std::remove(partners.begin(), partners.end(), 0u), partners.end());
            const std::string here = stored.className + " " + std::to_string(id) + " " +
                                     Kov::endName(ends[i]) + " -> ";
            for (uint32_t partner : partners) {
                auto found = byID.find(partner);
                if (found == byID.end()) {
                    faults.push_back(here + std::to_string(partner) + ": no class holds it");
                    continue;
                }
                const String otherRole = aModel.getAssociation(ends[i].association.c_str())
                                             ->getAssociatedRole(ends[i].role.c_str());
                const int other = found->second.table->layout().endIndex(
                    ends[i].association, static_cast<const char*>(otherRole));
                const long theirs =
                    other < 0 ? -1 : count(found->second.record->ends()[static_cast<size_t>(other)], id);
                if (theirs != count(links, partner)) {
                    faults.push_back(here + std::to_string(partner) + ": " +
                                     found->second.className + " " + std::to_string(partner) +
                                     " holds it " + std::to_string(theirs) + " times");
                }
            }
        }
    }
    return faults;
}

}  // namespace kovtest

#endif
