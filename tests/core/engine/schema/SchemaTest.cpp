// Tests of the run-time schema: classes, their inheritance and indices, and
// the associations that form from the members a model's classes report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/core/engine/GardenSupport.h"

using garden::raisedMessage;

using garden::Bare;
using garden::HandModel;

namespace {

// Factory that never makes an instance, so the tests can check that adding a class with it raises
// DEFERR and that the class is still registered.
Instance* makeNothing(Class*) { return nullptr; }

// One row of the garden: the class name, its factory, whether it is abstract, and the name of its
// superclass, or nullptr for a root.
struct GardenClass {
    const char* name;
    Model::Factory factory;
    bool isAbstract;
    const char* superclass;
};

// The table OrderedGarden draws from. Its row order, not the declaration order, fixes the order in
// which superclasses are attached.
const GardenClass theGardenClasses[] = {
    {"Plant", Plant::getInstance, true, nullptr},
    {"Tree", Tree::getInstance, false, "Plant"},
    {"FruitTree", FruitTree::getInstance, false, "Tree"},
    {"Gardener", Gardener::getInstance, false, nullptr},
    {"Plot", Plot::getInstance, false, nullptr},
    {"Sample", Sample::getInstance, false, nullptr},
};

// The garden declared in a given order, superclasses attached afterwards as
// generated models do.
class OrderedGarden : public Model {
public:
    explicit OrderedGarden(std::vector<std::string> anOrder)
        : Model("OrderedGarden"), myOrder(std::move(anOrder)) {}

    // Adds the classes in myOrder, one version each. A name with no row in theGardenClasses is
    // skipped. Only after every class exists are superclasses attached, so each association sees
    // its classes before any hierarchy exists.
    void defineModel() override {
        for (const std::string& name : myOrder) {
            for (const GardenClass& each : theGardenClasses) {
                if (name != each.name) continue;
                Class* added = addClass(each.name, 1, each.factory);
                if (each.isAbstract) added->setAbstract();
            }
        }
        // Superclasses are attached in table order, so Tree gets Plant before FruitTree gets Tree.
        // A pair is skipped when either class was left out of myOrder.
        for (const GardenClass& each : theGardenClasses) {
            if (each.superclass != nullptr && getClass(each.name) != nullptr &&
                getClass(each.superclass) != nullptr) {
                getClass(each.name)->subclassOf(getClass(each.superclass));
            }
        }
    }

private:
    std::vector<std::string> myOrder;
};

// Collects names in the list's own iteration order, so comparing the result with a vector checks
// order as well as membership.
std::vector<std::string> namesOf(const PtrList<Class>& aClasses) {
    std::vector<std::string> names;
    PtrListIterator<Class> each(aClasses);
    while (each.next()) names.push_back(static_cast<const char*>(each.value()->getName()));
    return names;
}

// Same as the Class overload, for association lists.
std::vector<std::string> namesOf(const PtrList<Association>& anAssociations) {
    std::vector<std::string> names;
    PtrListIterator<Association> each(anAssociations);
    while (each.next()) names.push_back(static_cast<const char*>(each.value()->getName()));
    return names;
}

// One end of an association: the role, its class and plurality.
struct End {
    // The role as getClassFor, getPluralityFor and getAssociatedRole take it. className is the
    // class expected back for that role.
    const char* role;
    const char* className;
    Association::Plurality plurality;
};

// One association as every declaration order must leave it: its name, both ends and its
// consistency rule.
struct ExpectedAssociation {
    const char* name;
    End first;
    End second;
    Association::ConsistencyRule rule;
};

// What every declaration order must give.
const ExpectedAssociation theGardenAssociations[] = {
    {"Care", {"Gardener", "Plant", Association::One}, {"Plants", "Gardener", Association::Many},
     Association::Restricted},
    {"Planting", {"Plot", "Tree", Association::One}, {"Trees", "Plot", Association::Many},
     Association::Cascading},
    {"Tending", {"Plots", "Gardener", Association::Many},
     {"Gardeners", "Plot", Association::Many}, Association::Cascading},
    {"Mentorship", {"Mentor", "Gardener", Association::One},
     {"Apprentices", "Gardener", Association::Many}, Association::Restricted},
    {"Stewardship", {"Ward", "Gardener", Association::One}, {"Warden", "Plot", Association::One},
     Association::Restricted},
};

// A declaration order to feed OrderedGarden, with the one role each association of
// theGardenAssociations is expected to report under that order.
struct DeclarationOrder {
    std::vector<std::string> classes;
    // The role of each association's first reporter, in the order of
    // theGardenAssociations.
    std::vector<std::string> oneRoles;
};

class DeclarationOrderTest : public ::testing::TestWithParam<DeclarationOrder> {};

// For each association, this checks completeness, the one role for this order, each end's class
// and plurality, the role pairing in both directions, and the rule. index advances with the loop,
// so oneRoles[i] is matched with the i-th entry of theGardenAssociations.
TEST_P(DeclarationOrderTest, AssociationsFormTheSameWhicheverClassComesFirst) {
    OrderedGarden model(GetParam().classes);
    model.defineModel();
    // Exactly five, whatever the order: a class declared later must join the association its
    // partner already created, not add a second one.
    ASSERT_EQ(model.getAssociations().size(), 5);
    int index = 0;
    for (const ExpectedAssociation& expected : theGardenAssociations) {
        SCOPED_TRACE(expected.name);
        Association* association = model.getAssociation(expected.name);
        ASSERT_NE(association, nullptr);
        EXPECT_TRUE(association->isComplete());
        // In these expectations the one role is the role reported by whichever class of the pair
        // is declared first. For Care, Plant first gives "Gardener" and Gardener first gives
        // "Plants". Mentorship's ends both lie on Gardener, so it gives "Mentor" in every order.
        EXPECT_STREQ(association->getOneRole(), GetParam().oneRoles[index++].c_str());
        for (const End& end : {expected.first, expected.second}) {
            EXPECT_EQ(association->getClassFor(end.role), model.getClass(end.className));
            EXPECT_EQ(association->getPluralityFor(end.role), end.plurality);
        }
        EXPECT_STREQ(association->getAssociatedRole(expected.first.role), expected.second.role);
        EXPECT_STREQ(association->getAssociatedRole(expected.second.role), expected.first.role);
        EXPECT_EQ(association->getConsistencyRule(), expected.rule);
    }
    // Each class lists one entry per member it reports, inherited ones too.
    using Names = std::vector<std::string>;
    // Plant lists Care alone. FruitTree lists Care through Plant and Planting through Tree, so
    // inherited members count. Gardener lists Mentorship twice because it reports both of its
    // ends. Sample reports nothing.
    EXPECT_EQ(namesOf(model.getClass("Plant")->getAssociations()), Names({"Care"}));
    EXPECT_EQ(namesOf(model.getClass("FruitTree")->getAssociations()),
              Names({"Care", "Planting"}));
    EXPECT_EQ(namesOf(model.getClass("Gardener")->getAssociations()),
              Names({"Care", "Tending", "Mentorship", "Mentorship", "Stewardship"}));
    EXPECT_EQ(namesOf(model.getClass("Plot")->getAssociations()),
              Names({"Planting", "Tending", "Stewardship"}));
    EXPECT_EQ(namesOf(model.getClass("Sample")->getAssociations()), Names());
}

// Three orders. The first declares Plant before Gardener and Gardener before Plot. The other two
// put the partner classes earlier, which changes the one roles but not the associations.
INSTANTIATE_TEST_SUITE_P(
    Orders, DeclarationOrderTest,
    ::testing::Values(
        // As generated: the classes in the model's order.
        DeclarationOrder{{"Plant", "Tree", "FruitTree", "Gardener", "Plot", "Sample"},
                         {"Gardener", "Plot", "Plots", "Mentor", "Ward"}},
        // Partners first: the many ends create the associations.
        DeclarationOrder{{"Plot", "Gardener", "Sample", "Plant", "Tree", "FruitTree"},
                         {"Plants", "Trees", "Gardeners", "Mentor", "Warden"}},
        DeclarationOrder{{"Gardener", "Plant", "Plot", "Tree", "FruitTree", "Sample"},
                         {"Plants", "Trees", "Plots", "Mentor", "Ward"}}));

// A class carries its own version, independent of the model's: FruitTree is 2 while the model is
// 1. Plant's concrete classes leave out Plant itself because it is abstract. getSubClasses lists
// only direct subclasses, so Plant gets Tree and not FruitTree.
TEST(SchemaTest, AGeneratedModelDefinesItsClassesAndHierarchy) {
    GardenModel model;
    model.defineModel();
    EXPECT_EQ(model.getVersion(), 1);
    EXPECT_EQ(model.getClasses().size(), 6);
    EXPECT_TRUE(model.getPlantClass()->isAbstract());
    EXPECT_FALSE(model.getTreeClass()->isAbstract());
    EXPECT_EQ(model.getFruitTreeClass()->getVersion(), 2);
    EXPECT_EQ(model.getTreeClass()->getSuperClass(), model.getPlantClass());
    EXPECT_EQ(model.getClass("FruitTree"), model.getFruitTreeClass());
    EXPECT_EQ(model.getClass("Weed"), nullptr);
    EXPECT_EQ(model.getTreeClass()->getModel(), &model);
    using Names = std::vector<std::string>;
    EXPECT_EQ(namesOf(model.getPlantClass()->getConcreteClasses()), Names({"Tree", "FruitTree"}));
    EXPECT_EQ(namesOf(model.getTreeClass()->getConcreteClasses()), Names({"Tree", "FruitTree"}));
    EXPECT_EQ(namesOf(model.getPlantClass()->getSubClasses()), Names({"Tree"}));
}

// isA is reflexive and follows the superclass chain upward only. A subclass, an unrelated class
// and nullptr all give false.
TEST(SchemaTest, IsAHoldsForTheClassAndItsAncestorsOnly) {
    GardenModel model;
    model.defineModel();
    struct Case {
        Class* subject;
        Class* other;
        bool expected;
    } cases[] = {
        {model.getTreeClass(), model.getTreeClass(), true},
        {model.getFruitTreeClass(), model.getTreeClass(), true},
        {model.getFruitTreeClass(), model.getPlantClass(), true},
        {model.getTreeClass(), model.getFruitTreeClass(), false},
        {model.getPlantClass(), model.getTreeClass(), false},
        {model.getTreeClass(), model.getPlotClass(), false},
        {model.getTreeClass(), nullptr, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(static_cast<const char*>(each.subject->getName()));
        EXPECT_EQ(each.subject->isA(each.other), each.expected);
    }
}

// Concrete classes come depth first: Root, then B, then B's subclass D, before B's sibling C.
// Marking Root and B abstract drops them and leaves D, C. An abstract class with no subclasses
// yields an empty list, and setAbstract(false) clears the flag.
TEST(SchemaTest, ConcreteClassesComeDepthFirstInSubclassOrder) {
    HandModel model;
    Class* root = model.addClass("Root", 1, Bare::make);
    Class* b = model.addClass("B", 1, Bare::make);
    Class* c = model.addClass("C", 1, Bare::make);
    Class* d = model.addClass("D", 1, Bare::make);
    b->subclassOf(root);
    c->subclassOf(root);
    d->subclassOf(b);
    using Names = std::vector<std::string>;
    EXPECT_EQ(namesOf(root->getConcreteClasses()), Names({"Root", "B", "D", "C"}));
    root->setAbstract();
    b->setAbstract();
    EXPECT_EQ(namesOf(root->getConcreteClasses()), Names({"D", "C"}));
    Class* lone = model.addClass("Lone", 1, Bare::make);
    lone->setAbstract();
    EXPECT_EQ(namesOf(lone->getConcreteClasses()), Names());
    lone->setAbstract(false);
    EXPECT_FALSE(lone->isAbstract());
}

// Attaching a to c would close the chain a, b, c into a cycle. That attempt, a class made its own
// superclass, and a nullptr superclass all raise DEFERR and leave a without a superclass.
TEST(SchemaTest, AnInheritanceCycleOrAMissingSuperclassIsRefused) {
    HandModel model;
    Class* a = model.addClass("A", 1, Bare::make);
    Class* b = model.addClass("B", 1, Bare::make);
    Class* c = model.addClass("C", 1, Bare::make);
    b->subclassOf(a);
    c->subclassOf(b);
    EXPECT_NE(raisedMessage([&] { a->subclassOf(c); }, "DEFERR").find("cycle"),
              std::string::npos);
    raisedMessage([&] { a->subclassOf(a); }, "DEFERR");
    raisedMessage([&] { a->subclassOf(nullptr); }, "DEFERR");
    EXPECT_EQ(a->getSuperClass(), nullptr);
    // Moving a class to another superclass leaves the old one's list.
    c->subclassOf(a);
    EXPECT_EQ(b->getSubClasses().size(), 0);
    EXPECT_EQ(namesOf(a->getSubClasses()), std::vector<std::string>({"B", "C"}));
}

// Indices keep the order they were added in, so at(1) is the second one. A default Index is unique
// with empty fields and equals Index("", true). Equality needs both the field text and the
// uniqueness flag to match, and != is checked to be its negation in every case.
TEST(SchemaTest, IndicesKeepTheirOrderAndCompareByValue) {
    HandModel model;
    Class* plain = model.addClass("Plain", 1, Bare::make);
    plain->addIndex("Name", true);
    plain->addIndex("Label, Name", false);
    ASSERT_EQ(plain->getIndices().size(), 2);
    EXPECT_STREQ(plain->getIndices().at(1).getFields(), "Label, Name");
    EXPECT_FALSE(plain->getIndices().at(1).isUnique());
    EXPECT_TRUE(Index().isUnique());
    EXPECT_STREQ(Index().getFields(), "");
    struct Case {
        Index left;
        Index right;
        bool equal;
    } cases[] = {
        {Index("Name", true), Index("Name", true), true},
        {Index("Name", true), Index("Name", false), false},
        {Index("Name", true), Index("Label", true), false},
        {Index(), Index("", true), true},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(each.left == each.right, each.equal);
        EXPECT_EQ(each.left != each.right, !each.equal);
    }
}

// Gardener reports both ends of Mentorship, so adding that class alone fills both sides with the
// same class and names "Apprentices" as the other role.
TEST(SchemaTest, ARecursiveAssociationIsCompleteAfterItsOneClass) {
    HandModel model;
    Class* gardener = model.addClass("Gardener", 1, Gardener::getInstance);
    Association* mentorship = model.getAssociation("Mentorship");
    ASSERT_NE(mentorship, nullptr);
    EXPECT_EQ(mentorship->getOneClass(), gardener);
    EXPECT_EQ(mentorship->getOtherClass(), gardener);
    EXPECT_STREQ(mentorship->getOtherRole(), "Apprentices");
}

// With Plot alone, Planting has only its one side. The other role is empty, and the empty role
// answers with One and nullptr. The rule reads Restricted, while the full garden's Planting is
// Cascading.
TEST(SchemaTest, AnAssociationOnlyOneClassDeclaresStaysOneSided) {
    HandModel model;
    Class* plot = model.addClass("Plot", 1, Plot::getInstance);
    Association* planting = model.getAssociation("Planting");
    ASSERT_NE(planting, nullptr);
    EXPECT_FALSE(planting->isComplete());
    EXPECT_EQ(planting->getOneClass(), plot);
    EXPECT_EQ(planting->getOtherClass(), nullptr);
    EXPECT_STREQ(planting->getOtherRole(), "");
    EXPECT_EQ(planting->getPluralityFor(""), Association::One);
    EXPECT_EQ(planting->getClassFor(""), nullptr);
    EXPECT_EQ(planting->getConsistencyRule(), Association::Restricted);
}

// Each lookup by an unknown role must raise a Fatal ASSERR whose context names the method called.
// A call that returns normally is recorded as a failure.
TEST(SchemaTest, AnUnknownRoleIsAFatalError) {
    GardenModel model;
    model.defineModel();
    Association* care = model.getAssociation("Care");
    struct Case {
        const char* context;
        std::function<void()> call;
    } cases[] = {
        {"Association::getClassFor", [&] { care->getClassFor("Weeds"); }},
        {"Association::getAssociatedRole", [&] { care->getAssociatedRole("Weeds"); }},
        {"Association::getPluralityFor", [&] { care->getPluralityFor("Weeds"); }},
    };
    for (const Case& each : cases) {
        try {
            each.call();
            ADD_FAILURE() << each.context << " raised nothing";
        } catch (const Exception& raised) {
            EXPECT_EQ(raised.getSeverity(), Exception::Fatal);
            EXPECT_STREQ(raised.getCode(), "ASSERR");
            EXPECT_STREQ(raised.getContext(), each.context);
            EXPECT_STREQ(raised.getMessage(), "Association does not have role: Weeds");
        }
    }
}

// A handler that returns, so the death test can see what happens when the raise does not unwind.
void returnFromEveryError(Exception&) {}

// EXPECT_EXIT runs the body in a child process, so the handler installed there does not affect the
// other tests. The process must end with exit code 1 even though the handler returned.
TEST(SchemaDeathTest, AnUnknownRoleEndsTheProcessWhenTheHandlerReturns) {
    GardenModel model;
    model.defineModel();
    Association* care = model.getAssociation("Care");
    EXPECT_EXIT(
        {
            Exception::setExceptionHandler(returnFromEveryError);
            care->getClassFor("Weeds");
        },
        ::testing::ExitedWithCode(1), "");
}

// A second addClass with an existing name replaces the entry, leaving one class named Plain at
// version 2. The first object still answers its own version.
TEST(SchemaTest, ASecondClassOfTheSameNameReplacesTheFirst) {
    HandModel model;
    Class* first = model.addClass("Plain", 1, Bare::make);
    Class* second = model.addClass("Plain", 2, Bare::make);
    EXPECT_NE(first, second);
    EXPECT_EQ(model.getClass("Plain"), second);
    EXPECT_EQ(model.getClasses().size(), 1);
    // The replaced class is still a valid object (AddressSanitizer reports
    // it if it leaks when the model goes).
    EXPECT_EQ(first->getVersion(), 1);
}

// The failed factory raises DEFERR, but the class stays registered. Its dummy is nullptr, and
// newInstance raises DEFERR again instead of using a null instance.
TEST(SchemaTest, AFactoryThatMakesNothingIsAnError) {
    HandModel model;
    raisedMessage([&] { model.addClass("Empty", 1, makeNothing); }, "DEFERR");
    Class* empty = model.getClass("Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getDummy(), nullptr);
    raisedMessage([&] { empty->newInstance(); }, "DEFERR");
}

// Each getDummy call makes a new instance of the class with zero object id and version and all
// flags clear. The caller owns each one and deletes it.
TEST(SchemaTest, DummiesAreFreshObjectsOfTheClass) {
    GardenModel model;
    model.defineModel();
    Instance* one = model.getTreeClass()->getDummy();
    Instance* two = model.getTreeClass()->getDummy();
    EXPECT_NE(one, two);
    EXPECT_EQ(one->getClass(), model.getTreeClass());
    EXPECT_EQ(one->getObjectID(), 0u);
    EXPECT_EQ(one->getVersion(), 0u);
    EXPECT_FALSE(one->isRemoved() || one->isVisited() || one->inTransaction());
    delete one;
    delete two;
}

// The model was defined but never opened, so newInstance raises NOTOPEN and object id 0 finds
// nothing.
TEST(SchemaTest, NewInstanceOnAClosedModelLeavesNothingBehind) {
    GardenModel model;
    model.defineModel();
    raisedMessage([&] { model.getTreeClass()->newInstance(); }, "NOTOPEN");
    // The object made for it is gone (AddressSanitizer reports a leak).
    EXPECT_EQ(model.get(0), nullptr);
}

}  // namespace
