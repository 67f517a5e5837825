// Holders whose partner class this file never defines: generated class
// headers know their partners by a forward declaration only, and must still
// compile and work wherever they are included alone.
#include <db/lib.h>

#include <gtest/gtest.h>

class Stranger;

namespace {

class Neighbour : public Instance {
private:
    OneAssociated<Stranger> myStranger;
    AssociatedList<Stranger> myStrangers;
    AssociatedVector<Stranger> myVisitors;

public:
    Neighbour(Class* aClass) : Instance(aClass) {;}

    static Instance* getInstance(Class* aClass) { return NEW1(Neighbour, aClass); }

    Stranger* getStranger() { return myStranger; }
    const AssociatedList<Stranger>& getStrangers() { return myStrangers; }
    const AssociatedVector<Stranger>& getVisitors() { return myVisitors; }

    void handle(Handler* h) {
        Instance::handle(h);
        h->handleOneAssociated("Acquaintance", "Stranger", &myStranger, Association::Restricted);
        h->handleManyAssociated("Crowd", "Strangers", &myStrangers);
        h->handleManyAssociated("Visits", "Visitors", &myVisitors);
    }
};

class Street : public Model {
public:
    Street() : Model("Street") {}
    void defineModel() override { addClass("Neighbour", 1, Neighbour::getInstance); }
};

TEST(ForwardPartnerTest, HoldersOfAnIncompleteClassStartEmpty) {
    Street street;
    street.defineModel();
    Instance* made = street.getClass("Neighbour")->getDummy();
    Neighbour* neighbour = static_cast<Neighbour*>(made);
    EXPECT_EQ(neighbour->getStranger(), nullptr);
    EXPECT_EQ(neighbour->getStrangers().size(), 0);
    EXPECT_EQ(neighbour->getVisitors().size(), 0);
    EXPECT_EQ(street.getAssociations().size(), 3);
    delete made;
}

}  // namespace
