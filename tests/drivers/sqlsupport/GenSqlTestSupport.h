// GenSqlTestSupport.h: what the tests of the generic SQL selection text
// share: a translator and definition of the kind a driver derives (with an
// ISO timestamp literal), the texts a definition gives for a selection,
// and the library model declared without a store.
#ifndef KOV_TESTS_DRIVERS_SQLSUPPORT_GEN_SQL_TEST_SUPPORT_H
#define KOV_TESTS_DRIVERS_SQLSUPPORT_GEN_SQL_TEST_SUPPORT_H

#include <drivers/sqlsupport/GenSqlSelectionDefinition.h>
#include <drivers/sqlsupport/GenSqlTranslator.h>
#include <drivers/sqlsupport/SqlReservedWords.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/core/engine/LibraryModel.h"

namespace gensqltest {

// The reserved words of the tests' database, which it writes in double
// quotes and capitals: a few everyday words.
inline const Kov::SqlReservedWords& isoReservedWords() {
    static const Kov::SqlReservedWords theWords(Kov::SqlReservedWords::Quotes::CapitalsInQuotes,
                                                {"ORDER", "DATE", "USER", "VALUE", "GROUP"});
    return theWords;
}

// A driver's translator in miniature: the one literal without a generic
// form.
class IsoTranslator : public Kov::GenSqlTranslator {
public:
    explicit IsoTranslator(Kov::AssociatedClass* anAssociated)
        : Kov::GenSqlTranslator(anAssociated, isoReservedWords()) {}
    using Kov::GenSqlTranslator::appendValue;
    void appendValue(const Kov::Timestamp& aValue) override {
        myCondition += aValue.asString("'%Y-%m-%d %H:%M:%S'");
    }
};

class IsoDefinition : public Kov::GenSqlSelectionDefinition {
public:
    explicit IsoDefinition(Kov::AssociatedClass* anAssociated)
        : Kov::GenSqlSelectionDefinition(anAssociated, isoReservedWords()) {}
    Kov::GenSqlTranslator* createTranslator(Kov::AssociatedClass* anAssociated) override {
        return new IsoTranslator(anAssociated);
    }
};

// What a built definition gives a driver.
struct Texts {
    std::string where;
    std::string from;
    std::string orderBy;
    bool joined = false;

    bool operator==(const Texts&) const = default;
};

inline std::ostream& operator<<(std::ostream& aStream, const Texts& aTexts) {
    return aStream << "{where \"" << aTexts.where << "\", from \"" << aTexts.from
                   << "\", orderBy \"" << aTexts.orderBy << "\", "
                   << (aTexts.joined ? "joined" : "not joined") << "}";
}

inline Texts textsOf(const Kov::GenSqlSelectionDefinition& aDefinition) {
    return Texts{std::string(aDefinition.getWhere()), std::string(aDefinition.getFrom()),
                 std::string(aDefinition.getOrderBy()), aDefinition.isJoined()};
}

// The selection's snapshot (it takes the condition over, as the engine's
// does) and the definition built from it.
struct Built {
    std::unique_ptr<Kov::AssociatedClass> snapshot;
    std::unique_ptr<IsoDefinition> definition;
};

inline Built build(Kov::Selection& aSelection) {
    Built built;
    built.snapshot = std::make_unique<Kov::AssociatedClass>(aSelection);
    built.definition = std::make_unique<IsoDefinition>(built.snapshot.get());
    built.definition->build();
    return built;
}

// A heap copy of a condition, for tables of cases.
template <class C>
std::unique_ptr<Kov::Condition> own(const C& aCondition) {
    return std::unique_ptr<Kov::Condition>(aCondition.getNew());
}

// The library model, declared but never opened, and partner objects with
// fixed object ids that no cache holds.
class DeclaredLibrary {
public:
    DeclaredLibrary() {
        myModel.defineModel();
        shelf7 = make(myModel.getShelfClass(), 7);
        author9 = make(myModel.getAuthorClass(), 9);
        book12 = make(myModel.getBookClass(), 12);
    }

    Library& model() { return myModel; }
    Kov::Class* item() { return myModel.getItemClass(); }
    Kov::Class* book() { return myModel.getBookClass(); }
    Kov::Class* magazine() { return myModel.getMagazineClass(); }
    Kov::Class* author() { return myModel.getAuthorClass(); }
    Kov::Class* shelf() { return myModel.getShelfClass(); }

    // A partner object with the given id, owned by this object.
    Kov::Instance* make(Kov::Class* aClass, unsigned long anObjectID) {
        myObjects.emplace_back(aClass->getDummy());
        myObjects.back()->setObjectID(anObjectID);
        return myObjects.back().get();
    }

    Kov::Instance* shelf7 = nullptr;
    Kov::Instance* author9 = nullptr;
    Kov::Instance* book12 = nullptr;

private:
    Library myModel;
    // Declared after the model: destroyed before it.
    std::vector<std::unique_ptr<Kov::Instance>> myObjects;
};

}  // namespace gensqltest

#endif
