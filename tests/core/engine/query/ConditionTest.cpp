// Tests of attribute conditions, their combinations and copies, and the
// translator's alias counter.  A recording translator shows what each
// condition hands over, so a wrong operator value, type, operand order or a
// copy that shares freed parts (the sanitizers watch) shows up as text.
#include <db/Attribute.h>
#include <db/Condition.h>
#include <db/ConditionTranslator.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "tests/core/engine/RecordingTranslator.h"

using namespace Kov;
using kovtest::RecordingTranslator;

namespace {

// Each call records with a new RecordingTranslator, so nothing recorded or counted by one
// condition's translation reaches the next.
std::string record(const Condition& aCondition) { return RecordingTranslator().record(aCondition); }

// Builds the six comparisons of one argument type and checks that each
// reaches the translator with its operator value (0 equal ... 5 less or
// equal), the value's type and the value itself.
template <class V>
void expectSixComparisons(const V& aValue, const std::string& aType, const std::string& aText) {
    // The class is null; only the name reaches the recorded text, so every expectation reads
    // "age".
    const Attribute age(nullptr, "age");
    const std::string tail = " " + aText;
    // The expected text is type, attribute name, operator value and value, separated by spaces;
    // for 7ul and == it is "ulong age 0 7".
    EXPECT_EQ(record(age == aValue), aType + " age 0" + tail);
    EXPECT_EQ(record(age != aValue), aType + " age 1" + tail);
    EXPECT_EQ(record(age > aValue), aType + " age 2" + tail);
    EXPECT_EQ(record(age < aValue), aType + " age 3" + tail);
    EXPECT_EQ(record(age >= aValue), aType + " age 4" + tail);
    EXPECT_EQ(record(age <= aValue), aType + " age 5" + tail);
}

// Each argument type goes through its own builder. Plain text records as String like a String
// does, true records as 1, and a Timestamp records as a date and time.
TEST(AttributeConditionTest, EveryBuilderGivesItsOperatorTypeAndValue) {
    expectSixComparisons(7ul, "ulong", "7");
    expectSixComparisons(-7l, "long", "-7");
    expectSixComparisons(-30, "int", "-30");
    expectSixComparisons(30u, "uint", "30");
    expectSixComparisons(String("Smith"), "String", "Smith");
    expectSixComparisons("Smith", "String", "Smith");
    expectSixComparisons(true, "bool", "1");
    expectSixComparisons(1.5f, "float", "1.5");
    expectSixComparisons(2.25, "double", "2.25");
    expectSixComparisons(Timestamp(2024, 2, 29, 13, 5, 9), "Timestamp", "2024-02-29 13:05:09");
    // like takes operator value 6, the one after the six comparisons.
    EXPECT_EQ(record(Attribute(nullptr, "name").like(String("Sm_th%"))), "String name 6 Sm_th%");
}

TEST(AttributeConditionTest, PlainTextAndStringGiveEqualStringConditions) {
    const Attribute name(nullptr, "name");
    auto fromText = name == "Smith";
    auto fromString = name == String("Smith");
    // Both the text and the String builder must yield the same condition type; this is checked at
    // compile time, before any value is compared.
    static_assert(std::is_same_v<decltype(fromText), AttributeCondition<String>>);
    static_assert(std::is_same_v<decltype(fromString), AttributeCondition<String>>);
    EXPECT_EQ(fromText.getOperator(), Condition::AttrEqual);
    EXPECT_EQ(fromText.getValue(), fromString.getValue());
    EXPECT_EQ(fromText.getAttribute()->getName(), fromString.getAttribute()->getName());
}

TEST(AttributeConditionTest, ConditionKeepsItsOwnAttributeCopy) {
    auto age = std::make_unique<Attribute>(nullptr, "age");
    AttributeCondition<int> older = *age >= 30;
    *age = Attribute(nullptr, "renamed");
    // The attribute is renamed and then freed after the condition was built. The recording still
    // says "age", so the condition holds its own copy taken when it was made.
    age.reset();
    EXPECT_EQ(record(older), "int age 4 30");
    EXPECT_NE(older.getAttribute(), nullptr);
}

TEST(AttributeTest, CopiesNameAndClass) {
    // The class pointer is only compared, never followed, so any non-null value serves here.
    Class* someClass = reinterpret_cast<Class*>(0x10);
    Attribute original(someClass, "KovObjectID");
    Attribute copy(original);
    // A default Attribute starts with a null class and an empty name; the assignment below must
    // replace both.
    Attribute assigned;
    EXPECT_EQ(assigned.getClass(), nullptr);
    EXPECT_EQ(assigned.getName(), "");
    assigned = original;
    for (const Attribute* each : {&copy, &assigned}) {
        EXPECT_EQ(each->getClass(), someClass);
        EXPECT_EQ(each->getName(), "KovObjectID");
    }
}

TEST(CombinationConditionTest, SurvivesItsOperandsAndCopiesDeeply) {
    std::unique_ptr<Condition> copy;
    {
        const Attribute age(nullptr, "age");
        const Attribute name(nullptr, "name");
        // Both operands are temporaries that die at the end of the line.
        CombinationCondition both = age >= 30 && name.like(String("S%"));
        EXPECT_EQ(record(both), "and(int age 4 30, String name 6 S%)");
        // getNew returns a heap copy, owned here. Past the block both attributes and both operand
        // conditions are gone, so the recording after it fails if the copy shares any of their
        // parts.
        copy.reset(both.getNew());
    }
    EXPECT_EQ(record(*copy), "and(int age 4 30, String name 6 S%)");
    std::unique_ptr<Condition> copyOfCopy(copy->getNew());
    // The first copy is freed before the second is recorded, so the copy of a copy must stand on
    // its own as well.
    copy.reset();
    EXPECT_EQ(record(*copyOfCopy), "and(int age 4 30, String name 6 S%)");
}

TEST(CombinationConditionTest, TreesGroupAsWritten) {
    const Attribute a(nullptr, "a");
    const Attribute b(nullptr, "b");
    const Attribute c(nullptr, "c");
    struct Case {
        const char* written;
        std::unique_ptr<Condition> condition;
        const char* expected;
    };
    // Each case owns its tree through getNew. The expected text shows nesting that follows the
    // parentheses: "a || (b && c)" puts the and inside the or as its right operand.
    Case cases[] = {
        {"(a && b) || c", std::unique_ptr<Condition>(((a == 1 && b == 2) || c == 3).getNew()),
         "or(and(int a 0 1, int b 0 2), int c 0 3)"},
        {"a || (b && c)", std::unique_ptr<Condition>((a == 1 || (b == 2 && c == 3)).getNew()),
         "or(int a 0 1, and(int b 0 2, int c 0 3))"},
        {"(a || b) && c", std::unique_ptr<Condition>(((a == 1 || b == 2) && c == 3).getNew()),
         "and(or(int a 0 1, int b 0 2), int c 0 3)"},
    };
    for (Case& each : cases) EXPECT_EQ(record(*each.condition), each.expected) << each.written;
}

TEST(CombinationConditionTest, HandsOnlyItselfToTheTranslator) {
    const Attribute a(nullptr, "a");
    // Built with false, the translator records only the combination's own operator and does not
    // descend into its operands.
    RecordingTranslator lazy(false);
    EXPECT_EQ(lazy.record(a == 1 || a == 2), "or");
    CombinationCondition both = a == 1 && a == 2;
    EXPECT_EQ(both.getOperator(), Condition::And);
    // getLeft and getRight return the operands in the order they were written.
    EXPECT_EQ(record(*both.getLeft()), "int a 0 1");
    EXPECT_EQ(record(*both.getRight()), "int a 0 2");
}

// Aliases are "a" followed by a count that belongs to each translator. A copy takes over its
// source's count, so both copy and first give a2 next, and assignment carries the count too:
// fresh, assigned from copy at 3, gives a3.
TEST(ConditionTranslatorTest, AliasesCountPerTranslatorAndCopiesContinue) {
    RecordingTranslator first;
    EXPECT_EQ(first.getNewAlias(), "a0");
    EXPECT_EQ(first.getNewAlias(), "a1");
    RecordingTranslator fresh;
    EXPECT_EQ(fresh.getNewAlias(), "a0");
    RecordingTranslator copy(first);
    EXPECT_EQ(copy.getNewAlias(), "a2");
    EXPECT_EQ(first.getNewAlias(), "a2");
    fresh = copy;
    EXPECT_EQ(fresh.getNewAlias(), "a3");
}

}  // namespace
