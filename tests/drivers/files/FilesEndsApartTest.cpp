// Association ends of one class whose association and role names, joined
// with "_", read the same: the end C of the association A_B and the end
// B_C of the association A.  The model design tool refuses such a design,
// but a model declared by hand can have it, and the store must keep the
// two ends apart: their links, the selections through each association,
// and an upgrade of the class that reports its ends in another order.
//
//   declaration 1 (model 1):  Hub 1    Name String(10), C (one, "A_B"),
//                                      B_C (many, "A")
//                             Spoke 1  Name String(10), B_x (many, "A"),
//                                      x (many, "A_B")
//   declaration 2 (model 2):  Hub 2    the same ends, B_C reported first
//                             Spoke 1  as in 1
#include "TempDirectory.h"

#include <db/lib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

class Spoke;

// The name every object of the model has, first after the object's own.
class Named : public Instance
{
protected:
  String myName;
public:
  Named(Class* aClass) : Instance(aClass) {;}

  void setName(const String& aVal) { if (myName != aVal) { change(); myName = aVal; } }
  const String& getName() const { return myName; }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,10);
  }
};

class Hub : public Named
{
private:
  OneAssociated<Spoke> myC;
  AssociatedList<Spoke> myB_C;
  int myDeclaration;
public:
  Hub(Class* aClass, int aDeclaration) : Named(aClass), myDeclaration(aDeclaration) {;}

  void setC(Spoke* i) { set(myC,(Instance*)i); }
  Spoke* getC() { get(myC); return myC; }
  void addB_C(Spoke* i) { add(myB_C,(Instance*)i); }
  void removeB_C(Spoke* i) { remove(myB_C,(Instance*)i); }
  const AssociatedList<Spoke>& getB_C() { get(myB_C); return myB_C; }

  void handle(Handler* h) {
    Named::handle(h);
    if (myDeclaration == 2) h->handleManyAssociated("A","B_C",&myB_C);
    h->handleOneAssociated("A_B","C",&myC,Association::Restricted);
    if (myDeclaration == 1) h->handleManyAssociated("A","B_C",&myB_C);
  }
};

class Spoke : public Named
{
private:
  AssociatedList<Hub> myB_x;
  AssociatedList<Hub> myx;
public:
  Spoke(Class* aClass) : Named(aClass) {;}

  const AssociatedList<Hub>& getB_x() { get(myB_x); return myB_x; }
  const AssociatedList<Hub>& getx() { get(myx); return myx; }

  void handle(Handler* h) {
    Named::handle(h);
    h->handleManyAssociated("A","B_x",&myB_x);
    h->handleManyAssociated("A_B","x",&myx);
  }
};

class Crossing : public Model
{
public:
  explicit Crossing(int aDeclaration) : Model("Crossing"), myDeclaration(aDeclaration) {}

  Class* getHubClass() const { return myHubClass; }
  Class* getSpokeClass() const { return mySpokeClass; }

  void defineModel() {
    setVersion(myDeclaration);
    myHubClass = addClass("Hub",myDeclaration,newHub);
    mySpokeClass = addClass("Spoke",1,newSpoke);
  }

private:
  static Instance* newHub(Class* aClass) {
    return new Hub(aClass, static_cast<Crossing*>(aClass->getModel())->myDeclaration);
  }
  static Instance* newSpoke(Class* aClass) { return new Spoke(aClass); }

  int myDeclaration;
  Class* myHubClass = nullptr;
  Class* mySpokeClass = nullptr;
};

std::string nameOf(Instance* anInstance) {
    if (anInstance == nullptr) return "-";
    return static_cast<const char*>(static_cast<Named*>(anInstance)->getName());
}

template <class T>
std::string names(const AssociatedList<T>& aList) {
    std::string text;
    for (int i = 0; i < aList.size(); ++i) text += (i == 0 ? "" : " ") + nameOf(aList.at(i));
    return "[" + text + "]";
}

// The names of what a selection delivers, in order.
std::string run(Selection& aSelection) {
    std::string text;
    while (aSelection.next()) text += (text.empty() ? "" : " ") + nameOf(aSelection.value());
    return text;
}

Instance* named(Class* aClass, const char* aName) {
    Selection selection(aClass);
    selection.where(selection["Name"] == aName);
    return selection.next() ? selection.value() : nullptr;
}

class FilesEndsApartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
        myDatabase = myDirectory.file("database.kov");
    }

    void open(Crossing& aModel) { aModel.open("kovflsm13", "u1", "pw", myDatabase.c_str(), ""); }

    // Hubs h1 and h2, spokes s1 to s3.  h1: C s1, B_C s2 and s3 (then s3
    // unlinked); h2: C s2 (then s3, which lets go of s2), B_C s1.
    void fill() {
        Crossing model(1);
        open(model);
        model.startTransaction();
        auto make = [&](Class* aClass, const char* aName) {
            Named* made = static_cast<Named*>(aClass->newInstance());
            made->setName(aName);
            return made;
        };
        Hub* h1 = static_cast<Hub*>(make(model.getHubClass(), "h1"));
        Hub* h2 = static_cast<Hub*>(make(model.getHubClass(), "h2"));
        Spoke* s1 = static_cast<Spoke*>(make(model.getSpokeClass(), "s1"));
        Spoke* s2 = static_cast<Spoke*>(make(model.getSpokeClass(), "s2"));
        Spoke* s3 = static_cast<Spoke*>(make(model.getSpokeClass(), "s3"));
        h1->setC(s1);
        h1->addB_C(s2);
        h1->addB_C(s3);
        h2->setC(s2);
        h2->addB_C(s1);
        model.commit();
        model.startTransaction();
        h1->removeB_C(s3);
        h2->setC(s3);
        model.commit();
        model.close();
    }

    // Every object's partners at both its ends, read from the store.
    std::string links(Crossing& aModel) {
        std::string text;
        for (const char* name : {"h1", "h2"}) {
            Hub* hub = static_cast<Hub*>(named(aModel.getHubClass(), name));
            if (hub == nullptr) return text + name + " is missing";
            text += std::string(name) + ": " + nameOf(hub->getC()) + " " + names(hub->getB_C()) +
                    "; ";
        }
        for (const char* name : {"s1", "s2", "s3"}) {
            Spoke* spoke = static_cast<Spoke*>(named(aModel.getSpokeClass(), name));
            if (spoke == nullptr) return text + name + " is missing";
            text += std::string(name) + ": " + names(spoke->getx()) + " " +
                    names(spoke->getB_x()) + "; ";
        }
        return text;
    }

    kovtest::TempDirectory myDirectory;
    std::string myDatabase;
};

// Read back as stored (declaration 1), then after the upgrade to
// declaration 2, which finds each stored end by its association and role.
TEST_F(FilesEndsApartTest, EachEndKeepsItsOwnLinksInLinksSelectionsAndUpgrades) {
    fill();
    using Where = std::function<void(Crossing&, Selection&)>;
    struct Case {
        const char* what;
        bool hubs;  // a selection of hubs, else of spokes
        Where where;
        const char* found;
    };
    // Hubs whose end (anAssociation, aRole) holds a spoke that an inner
    // selection finds by its name.
    auto atSpokeNamedS2 = [](const char* anAssociation, const char* aRole) -> Where {
        return [=](Crossing& m, Selection& s) {
            Selection inner(m.getSpokeClass());
            inner.where(inner["Name"] == "s2");
            s.where(s(anAssociation, aRole) == inner);
        };
    };
    auto hub = [](Crossing& aModel, const char* aName) {
        return named(aModel.getHubClass(), aName);
    };
    auto spoke = [](Crossing& aModel, const char* aName) {
        return named(aModel.getSpokeClass(), aName);
    };
    const Case cases[] = {
        {"spokes at the end C of h1", false,
         [&](Crossing& m, Selection& s) { s.where(s("A_B", "x") == hub(m, "h1")); }, "s1"},
        {"spokes at the end B_C of h1", false,
         [&](Crossing& m, Selection& s) { s.where(s("A", "B_x") == hub(m, "h1")); }, "s2"},
        {"hubs whose C is s3", true,
         [&](Crossing& m, Selection& s) { s.where(s("A_B", "C") == spoke(m, "s3")); }, "h2"},
        {"hubs whose B_C holds s1", true,
         [&](Crossing& m, Selection& s) { s.where(s("A", "B_C") == spoke(m, "s1")); }, "h2"},
        {"hubs whose C is not s1", true,
         [&](Crossing& m, Selection& s) { s.where(s("A_B", "C") != spoke(m, "s1")); }, "h2"},
        {"spokes at the end C of h2, inside an or", false,
         [&](Crossing& m, Selection& s) {
             s.where(s["Name"] == "none" || s("A_B", "x") == hub(m, "h2"));
         },
         "s3"},
        {"hubs whose B_C holds a spoke named s2", true, atSpokeNamedS2("A", "B_C"), "h1"},
        {"hubs whose C is a spoke named s2", true, atSpokeNamedS2("A_B", "C"), ""},
    };
    for (int declaration : {1, 2}) {
        SCOPED_TRACE("declaration " + std::to_string(declaration));
        Crossing model(declaration);
        open(model);
        EXPECT_EQ(links(model),
                  "h1: s1 [s2]; h2: s3 [s1]; s1: [h1] [h2]; s2: [] [h1]; s3: [h2] []; ");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Selection selection(c.hubs ? model.getHubClass() : model.getSpokeClass());
            c.where(model, selection);
            EXPECT_EQ(run(selection), c.found);
        }
        model.close();
    }
}

}  // namespace
