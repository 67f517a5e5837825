// Designs that the SQL stores once could not store, stored and read back
// on every store: an abstract class whose subclasses are all abstract
// (a view over no table), and a many-to-many association between a class
// and its own subclass with a subclass's object linked at the superclass's
// end (the link table's columns name the association's classes).
#include "StoreTest.h"
#include "WorkshopModel.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace conformance {
namespace {

// The names of someParts, sorted, joined by blanks.
template <class T>
std::string namesOf(const AssociatedList<T>& someParts) {
    std::vector<std::string> names;
    PtrListIterator<T> each(someParts);
    while (each.next()) names.push_back(static_cast<const char*>(each.value()->getName()));
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// The object of aClass named aName.
template <class T>
T* named(Class* aClass, const char* aName) {
    Selection all(aClass);
    all.where(all["Name"] == aName);
    return all.next() ? static_cast<T*>(all.value()) : nullptr;
}

// How many objects aSelection yields.
int count(Selection& aSelection) {
    int found = 0;
    while (aSelection.next()) ++found;
    return found;
}

// What a Workshop opened afresh reads of the kits and parts: each one's
// partners at both ends.
std::string kitsAndParts(Workshop& aModel) {
    std::string account;
    for (const char* name : {"k1", "k2", "k3", "p1"}) {
        Part* part = named<Part>(aModel.myPartClass, name);
        if (part == nullptr) return account + name + " missing";
        account += std::string(name) + " in [" + namesOf(part->getKits()) + "]";
        if (auto* kit = dynamic_cast<Kit*>(part)) account += " holds [" + namesOf(kit->getParts()) + "]";
        account += "; ";
    }
    return account;
}

using StoreWorkshopTest = StoreTest;

TEST_P(StoreWorkshopTest, DesignsTheSqlStoresOnceCouldNotStoreAreStoredAndReadBack) {
    const struct {
        const char* label;
        std::function<void(Workshop&)> store;
        std::function<std::string(Workshop&)> read;
        std::string expected;
    } cases[] = {
        {"an abstract class whose subclasses are all abstract",
         [](Workshop& aModel) {
             aModel.startTransaction();
             make<Canvas>(aModel.myCanvasClass)->setTitle("blank");
             aModel.commit();
         },
         [](Workshop& aModel) {
             Selection shapes(aModel.myShapeClass);
             Selection canvases(aModel.myCanvasClass);
             Selection polygons(aModel.myPolygonClass);
             Selection framing(aModel.myCanvasClass);
             framing.where(framing("Framing", "Shapes") == polygons);
             Selection unframed(aModel.myCanvasClass);
             Selection anyShape(aModel.myShapeClass);
             unframed.where(unframed("Framing", "Shapes") != anyShape);
             std::string account = std::to_string(count(shapes)) + " shapes, ";
             if (canvases.next()) {
                 auto* canvas = static_cast<Canvas*>(canvases.value());
                 account += std::string(canvas->getTitle()) + " with " +
                            std::to_string(canvas->getShapes().size()) + " shapes, ";
             }
             return account + std::to_string(count(framing)) + " framed, " +
                    std::to_string(count(unframed)) + " unframed";
         },
         "0 shapes, blank with 0 shapes, 0 framed, 1 unframed"},
        {"a kit linked as a part of another kit",
         [](Workshop& aModel) {
             aModel.startTransaction();
             Kit* k1 = make<Kit>(aModel.myKitClass);
             k1->setName("k1");
             Kit* k2 = make<Kit>(aModel.myKitClass);
             k2->setName("k2");
             Kit* k3 = make<Kit>(aModel.myKitClass);
             k3->setName("k3");
             Part* p1 = make<Part>(aModel.myPartClass);
             p1->setName("p1");
             k1->addParts(p1);
             k1->addParts(k2);
             // From the superclass's end: k3 joins k1 as a part.
             k3->addKits(k1);
             aModel.commit();
         },
         kitsAndParts,
         "k1 in [] holds [k2 k3 p1]; k2 in [k1] holds []; k3 in [k1] holds []; p1 in [k1]; "},
        {"the kit unlinked again",
         [](Workshop& aModel) {
             aModel.startTransaction();
             Kit* k1 = named<Kit>(aModel.myKitClass, "k1");
             k1->removeParts(named<Part>(aModel.myPartClass, "k2"));
             aModel.commit();
         },
         kitsAndParts,
         "k1 in [] holds [k3 p1]; k2 in [] holds []; k3 in [k1] holds []; p1 in [k1]; "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        {
            Workshop writer;
            open(writer);
            each.store(writer);
            writer.close();
        }
        Workshop reader;
        open(reader);
        EXPECT_EQ(each.read(reader), each.expected);
        reader.close();
    }
}

KOV_ON_EVERY_STORE(StoreWorkshopTest);

}  // namespace
}  // namespace conformance
