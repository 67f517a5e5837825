// SqlCommitLedger.cpp: the rows and links a commit has written so far.
#include <drivers/sqlsupport/SqlCommitLedger.h>

#include <db/Association.h>
#include <db/Instance.h>
#include <db/StoreNames.h>

#include <utility>

namespace Kov {

namespace {

// One link, whichever of its objects comes first.
std::string keyOf(const SqlLink& aLink) {
    // Each end is written as "id.role" and compared as a string, not as a number. For ends 7.owner
    // and 12.item, "12.item" sorts first, so both directions of the link give
    // "Assoc,12.item,7.owner".
    std::string first = std::to_string(aLink.a->getObjectID()) + "." +
                        static_cast<const char*>(aLink.aRole);
    std::string second = std::to_string(aLink.b->getObjectID()) + "." +
                         static_cast<const char*>(aLink.bRole);
    if (second < first) std::swap(first, second);
    return static_cast<const char*>(aLink.association->getName()) + std::string(",") + first +
           "," + second;
}

// The key is the column's name as the tables spell it, so an End is found by the column that it
// sets.
std::string columnOf(const String& aRole, Association* anAssociation) {
    return static_cast<const char*>(StoreNames::oneLinkColumn(aRole, anAssociation->getName()));
}

}  // namespace

// A later call replaces an earlier one. Making a link and then taking it back leaves false.
void SqlCommitLedger::did(const SqlLink& aLink, bool aMade) { myLinks[keyOf(aLink)] = aMade; }

bool SqlCommitLedger::didAlready(const SqlLink& aLink, bool aMade) const {
    auto found = myLinks.find(keyOf(aLink));
    // This is true only when the last thing recorded for the link equals aMade. A link never
    // recorded gives false.
    return found != myLinks.end() && found->second == aMade;
}

void SqlCommitLedger::leaves(const End& anEnd) {
    // A later End for the same object and column replaces the earlier one, so leftIn() and
    // endsInInsertedRows() see the last word.
    myEnds.insert_or_assign(
        {anEnd.object->getObjectID(), columnOf(anEnd.role, anEnd.association)}, anEnd);
}

const SqlCommitLedger::End* SqlCommitLedger::leftIn(Instance* anObject, const String& aRole,
                                                    Association* anAssociation) const {
    auto found = myEnds.find({anObject->getObjectID(), columnOf(aRole, anAssociation)});
    return found == myEnds.end() ? nullptr : &found->second;
}

// The ends come in map order, by object id and then by column, and are kept only where that
// object's row was inserted by this commit.
std::vector<SqlCommitLedger::End> SqlCommitLedger::endsInInsertedRows() const {
    std::vector<End> ends;
    for (const auto& [key, end] : myEnds) {
        if (isInserted(key.first)) ends.push_back(end);
    }
    return ends;
}

// Rows, held rows, links and ends are all forgotten, so the next transaction starts with none.
void SqlCommitLedger::clear() {
    myRows.clear();
    myHeld.clear();
    myLinks.clear();
    myEnds.clear();
}

}  // namespace Kov
