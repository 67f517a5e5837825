// GenSqlSelectionDefinition.cpp: builds a selection's where, from and
// order-by texts once, and gives the where text under another alias for
// the subquery form of a joined selection.
#include <drivers/sqlsupport/GenSqlSelectionDefinition.h>
#include <drivers/sqlsupport/GenSqlTranslator.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlReservedWords.h>

#include <db/AssociatedClass.h>
#include <db/Attribute.h>
#include <db/Condition.h>
#include <db/Lists.h>
#include <db/Selection.h>

#include <memory>
#include <string>

namespace Kov {

namespace {

// Accepts ASCII letters, digits and underscore: any character that would make a following "t." the
// tail of a longer name such as "at." or "a1t.".
bool isNamePart(char aCharacter) {
    return (aCharacter >= 'a' && aCharacter <= 'z') || (aCharacter >= 'A' && aCharacter <= 'Z') ||
           (aCharacter >= '0' && aCharacter <= '9') || aCharacter == '_';
}

// aText with every "t." that starts a name outside quoted literals written
// as anAlias + ".".  Inside '...' (a doubled quote included) nothing
// changes, so a value compared with stays the value it was.
String renameOuterAlias(const String& aText, const String& anAlias) {
    const char* text = aText;
    std::string renamed;
    bool inLiteral = false;
    for (int i = 0; text[i] != '\0'; ++i) {
        const char c = text[i];
        // Each quote flips the state, so a doubled quote leaves and re-enters the literal and ends
        // in the right state. In "t.a = 'it''s t.x'" with alias d, only the first "t." becomes
        // "d.".
        if (c == '\'') {
            inLiteral = !inLiteral;
        } else if (!inLiteral && c == 't' && text[i + 1] == '.' &&
                   (i == 0 || !isNamePart(text[i - 1]))) {
            renamed += static_cast<const char*>(anAlias);
            renamed += '.';
            // Skips the '.' that was already written after the alias.
            ++i;
            continue;
        }
        renamed += c;
    }
    return String(renamed.c_str());
}

}  // namespace

GenSqlSelectionDefinition::GenSqlSelectionDefinition(AssociatedClass* anAssociated,
                                                     const SqlReservedWords& aReserved)
    : myAssociatedClass(anAssociated), myReserved(aReserved), myJoined(false) {}

GenSqlSelectionDefinition::~GenSqlSelectionDefinition() = default;

void GenSqlSelectionDefinition::build() {
    // The order-by text is filled even when the selection has no condition, so sorting does not
    // depend on a where text.
    if (myAssociatedClass->getSortOrders().size() > 0) {
        buildOrderBy();
    } else {
        myOrderBy = "";
    }
    Condition* condition = myAssociatedClass->getCondition();
    // Without a condition, the where and from texts keep their empty start and the join flag stays
    // false.
    if (condition == nullptr) return;
    // The translator's constructor gives the class the alias "t", which buildOrderBy and
    // getWhere(anAlias) also assume. The translator is freed when build returns.
    std::unique_ptr<GenSqlTranslator> translator(createTranslator(myAssociatedClass));
    condition->translate(translator.get());
    myFrom = translator->getTables();
    myWhere = " WHERE " + translator->getCondition();
    myJoined = translator->isJoined();
}

void GenSqlSelectionDefinition::buildOrderBy() {
    myOrderBy = "ORDER BY ";
    PtrList<SortOrder> sortOrders = myAssociatedClass->getSortOrders();
    PtrListIterator<SortOrder> each(sortOrders);
    while (each.next()) {
        requireSqlIdentifier(each.value()->getAttribute().getName(), "SELFAIL", "Selection::next");
        myOrderBy += "t." + myReserved.written(each.value()->getAttribute().getName());
        // Every entry ends with a comma, so two sort orders give "ORDER BY t.a, t.b DESC, ", and
        // getOrderBy removes only that last comma.
        myOrderBy += each.value()->isAscending() ? ", " : " DESC, ";
    }
}

const String& GenSqlSelectionDefinition::getWhere() const { return myWhere; }

String GenSqlSelectionDefinition::getWhere(const String& anAlias) const {
    return renameOuterAlias(myWhere, anAlias);
}

const String& GenSqlSelectionDefinition::getFrom() const { return myFrom; }

// From the text above this yields "ORDER BY t.a, t.b DESC "; the trailing space stays.
String GenSqlSelectionDefinition::getOrderBy() const { return myOrderBy.replaceLast(",", ""); }

bool GenSqlSelectionDefinition::isJoined() const { return myJoined; }

}  // namespace Kov
