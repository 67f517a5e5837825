// Tests of the application test harness: the exact pieces of output of a
// passing test, a failing sub-test and an escaped error, the print function
// seam, name cutting, copies, and destruction through the base class.
#include <db/Exception.h>
#include <db/Test.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string Asterisks(40, '*');

// Every print call, in order.
std::vector<std::string> printed;
void collect(const char* aText) { printed.push_back(aText); }

class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        printed.clear();
        Kov::Test::setPrintMethod(&collect);
    }
    void TearDown() override {
        Kov::Test::setPrintMethod(nullptr);
        Kov::Exception::setExceptionHandler(nullptr);
    }
};

// A test whose body is given as a lambda.
class LambdaTest : public Kov::Test {
public:
    LambdaTest(const char* aName, std::function<void(LambdaTest&)> aBody)
        : Kov::Test(aName), myBody(std::move(aBody)) {}
    void run() override { myBody(*this); }
    // The protected printing members, for the body.
    void say(const char* aText) { println(aText); }

private:
    std::function<void(LambdaTest&)> myBody;
};

// The duration line is the one piece that depends on the clock: a short
// run lasts 0 seconds, or 1 when it happens to cross a second.
void expectDurationLine(const std::string& aLine) {
    EXPECT_TRUE(std::regex_match(aLine, std::regex("Test lasted: [01] seconds"))) << aLine;
}

// Checks the pieces printed by start() except the duration line, which it
// checks apart and replaces by "<lasted>".
std::vector<std::string> withoutDuration(std::vector<std::string> pieces) {
    for (std::string& piece : pieces) {
        if (piece.rfind("Test lasted: ", 0) == 0) {
            expectDurationLine(piece);
            piece = "<lasted>";
        }
    }
    return pieces;
}

TEST_F(HarnessTest, EmptyTestPassesBetweenBanners) {
    LambdaTest test("empty", [](LambdaTest&) {});
    EXPECT_TRUE(test.start());
    EXPECT_EQ(withoutDuration(printed),
              (std::vector<std::string>{Asterisks, "\n", "START TEST: ", "empty", "\n",
                                        "PASSED TEST: ", "empty", "\n", "<lasted>", "\n",
                                        Asterisks, "\n"}));
}

TEST_F(HarnessTest, FailedVerifyFailsTheSubTestAndTheTest) {
    LambdaTest test("checks", [](LambdaTest& t) {
        t.startTest("first");
        t.verify(true);
        t.verify(false);
        t.verify(true);
        t.endTest();
        // A later sub-test starts afresh, but the test stays failed.
        t.startTest("second");
        t.verify(true);
        t.endTest();
    });
    EXPECT_FALSE(test.start());
    EXPECT_EQ(withoutDuration(printed),
              (std::vector<std::string>{Asterisks, "\n", "START TEST: ", "checks", "\n",
                                        "first", " ", "+", "-", "+", " FAILED", "\n",
                                        "second", " ", "+", " PASSED", "\n",
                                        "!!!!! FAILED TEST: ", "checks", " !!!!!!!!", "\n",
                                        "<lasted>", "\n", Asterisks, "\n"}));
}

TEST_F(HarnessTest, EscapedErrorIsPrintedAndFailsTheTest) {
    bool reachedAfterRaise = false;
    LambdaTest test("raises", [&](LambdaTest&) {
        Kov::Exception(Kov::Exception::Error, "E1", "Model::open", "no such store").handle();
        reachedAfterRaise = true;
    });
    EXPECT_FALSE(test.start());
    EXPECT_FALSE(reachedAfterRaise);
    EXPECT_EQ(withoutDuration(printed),
              (std::vector<std::string>{Asterisks, "\n", "START TEST: ", "raises", "\n",
                                        "**** ERROR FOUND ****", "\n",
                                        "ERROR IN Model::open [E1] no such store", "\n",
                                        "ABORTING TEST", "\n", "!!!!! FAILED TEST: ",
                                        "raises", " !!!!!!!!", "\n", "<lasted>", "\n",
                                        Asterisks, "\n"}));
}

TEST_F(HarnessTest, OtherExceptionsPassThrough) {
    LambdaTest test("foreign", [](LambdaTest&) { throw std::runtime_error("not ours"); });
    EXPECT_THROW(test.doTest(), std::runtime_error);
}

TEST_F(HarnessTest, PrintlnIsTwoCalls) {
    LambdaTest test("lines", [](LambdaTest& t) { t.say("hello"); });
    test.doTest();
    EXPECT_EQ(printed, (std::vector<std::string>{"hello", "\n"}));
}

TEST_F(HarnessTest, DefaultPrintWritesToStandardOutputAndAnInstalledOneReplacesIt) {
    LambdaTest test("out", [](LambdaTest& t) { t.say("to the collector"); });
    ::testing::internal::CaptureStdout();
    test.doTest();
    Kov::Test::setPrintMethod(nullptr);
    test.doTest();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to the collector\n");
    EXPECT_EQ(printed, (std::vector<std::string>{"to the collector", "\n"}));
}

TEST_F(HarnessTest, LongNameIsCutTo155Characters) {
    const std::string name(200, 'n');
    LambdaTest test(name.c_str(), [](LambdaTest&) {});
    test.start();
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed[3], name.substr(0, 155));
}

// Fails its one check only while myFail is set.
struct SwitchableTest : Kov::Test {
    explicit SwitchableTest(const char* aName) : Kov::Test(aName) {}
    void run() override { verify(!myFail); }
    bool myFail = false;
};

TEST_F(HarnessTest, CopyHasTheSameNameAndFlags) {
    SwitchableTest original("original");
    original.myFail = true;
    original.doTest();

    SwitchableTest copied(original);
    SwitchableTest assigned("other");
    assigned = original;
    for (SwitchableTest* test : {&copied, &assigned}) {
        test->myFail = false;
        printed.clear();
        // Its own run passes now; the copied failure still counts.
        EXPECT_FALSE(test->start());
        ASSERT_GE(printed.size(), 4u);
        EXPECT_EQ(printed[3], "original");
    }
}

TEST_F(HarnessTest, DeletingThroughTheBaseRunsTheSubclassDestructor) {
    bool destroyed = false;
    struct Owning : Kov::Test {
        explicit Owning(bool& aFlag) : Kov::Test("owning"), myFlag(aFlag) {}
        ~Owning() override { myFlag = true; }
        void run() override {}
        bool& myFlag;
        std::string myHeapText = std::string(100, 'x');
    };
    std::unique_ptr<Kov::Test> test = std::make_unique<Owning>(destroyed);
    test.reset();
    EXPECT_TRUE(destroyed);
}

}  // namespace
