// Tests of the exception object's texts and copies, and of the handler
// dispatch: the default handler's two behaviours, an installed handler used
// from every thread, re-entry from inside a handler, and the lock released
// when a handler throws.
#include <db/Exception.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BoundedWait.h"

namespace {

using Kov::Exception;

// Every test that installs a handler leaves the default one behind.
class ExceptionHandlerTest : public ::testing::Test {
protected:
    // The handler is one setting for the whole process, so without this reset a handler installed
    // by one test would still receive the raises of the next; ThrowingHandlerLeavesTheLockFree,
    // for one, needs the default handler in place so that its first raise throws.
    void TearDown() override { Exception::setExceptionHandler(nullptr); }
};

// The text is the severity's prefix, the context, the code in brackets and the message, joined by
// single spaces; empty fields keep their separators, so the fourth case gives two spaces and empty
// brackets.
TEST(Exception, TextIsPrefixContextCodeAndMessage) {
    struct Case {
        Exception::Severity severity;
        const char* code;
        const char* context;
        const char* message;
        const char* text;
    };
    const Case cases[] = {
        {Exception::Fatal, "MTERR", "ThreadCheck::doit",
         "You used your model in two different thread. That is illegal",
         "FATAL ERROR IN ThreadCheck::doit [MTERR] You used your model in two different "
         "thread. That is illegal"},
        {Exception::Error, "E_TSPARSE", "Timestamp::parseString", "bad date",
         "ERROR IN Timestamp::parseString [E_TSPARSE] bad date"},
        {Exception::Warning, "W1", "Model::close", "careful",
         "WARNING IN Model::close [W1] careful"},
        {Exception::Error, "", "", "", "ERROR IN  [] "},
        // Texts that look like format directives are plain text.
        {Exception::Error, "%s", "%n", "%d%%", "ERROR IN %n [%s] %d%%"},
    };
    // Each getter must hand back the text it was given, and asString() the joined text.
    for (const Case& c : cases) {
        Exception e(c.severity, c.code, c.context, c.message);
        EXPECT_EQ(e.getSeverity(), c.severity);
        EXPECT_STREQ(e.getCode(), c.code);
        EXPECT_STREQ(e.getContext(), c.context);
        EXPECT_STREQ(e.getMessage(), c.message);
        EXPECT_STREQ(e.asString(), c.text);
    }
}

// The three severities are pinned to 0, 1 and 2, so reordering the enumerators fails here.
TEST(Exception, SeverityValuesAreFixed) {
    EXPECT_EQ(Exception::Fatal, 0);
    EXPECT_EQ(Exception::Error, 1);
    EXPECT_EQ(Exception::Warning, 2);
}

// A null code, context or message reads back as an empty string, both from its getter and inside
// asString().
TEST(Exception, NullTextsCountAsEmpty) {
    Exception e(Exception::Warning, nullptr, nullptr, nullptr);
    EXPECT_STREQ(e.getCode(), "");
    EXPECT_STREQ(e.getContext(), "");
    EXPECT_STREQ(e.getMessage(), "");
    EXPECT_STREQ(e.asString(), "WARNING IN  [] ");
}

// The caller's buffers are overwritten after construction; the text still shows the first contents
// only if the object took copies of them.
TEST(Exception, KeepsCopiesNotTheCallersBuffers) {
    char code[] = "CODE";
    char context[] = "A::b";
    char message[] = "text";
    Exception e(Exception::Error, code, context, message);
    std::strcpy(code, "XXXX");
    std::strcpy(context, "XXXX");
    std::strcpy(message, "XXXX");
    EXPECT_STREQ(e.asString(), "ERROR IN A::b [CODE] text");
}

// The head here is 24 characters, so the text keeps 1023 - 24 = 999 characters of the message and
// drops the other 1001.
TEST(Exception, LongTextIsCutTo1023Characters) {
    const std::string message(2000, 'm');
    Exception e(Exception::Error, "LONG", "Ctx::op", message.c_str());
    const std::string text = e.asString();
    ASSERT_EQ(text.size(), 1023u);
    const std::string head = "ERROR IN Ctx::op [LONG] ";
    EXPECT_EQ(text, head + message.substr(0, 1023 - head.size()));
    // The message itself is kept whole.
    EXPECT_EQ(std::strlen(e.getMessage()), 2000u);
}

// Both calls return one pointer, and it lies between the object's first byte and one past its
// last, so the text is held in a buffer inside the object.
TEST(Exception, AsStringTwiceGivesTheSameTextInsideTheObject) {
    Exception e(Exception::Error, "C", "X::y", "m");
    const char* first = e.asString();
    const char* second = e.asString();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "ERROR IN X::y [C] m");
    const char* begin = reinterpret_cast<const char*>(&e);
    EXPECT_GE(first, begin);
    EXPECT_LT(first, begin + sizeof e);
}

// The copies are checked to hold texts at other addresses, then the original is destroyed; had
// they shared its strings, reading them afterwards would touch freed memory, which the sanitizers
// report.
TEST(Exception, CopiesAreIndependent) {
    auto original = std::make_unique<Exception>(Exception::Warning, "C", "X::y", "m");
    Exception copied(*original);
    Exception assigned(Exception::Fatal, "OLD", "Old::old", "old");
    assigned = *original;
    EXPECT_NE(copied.getCode(), original->getCode());
    EXPECT_NE(assigned.getMessage(), original->getMessage());
    original.reset();  // the copies must not point into freed texts
    for (Exception* e : {&copied, &assigned}) {
        EXPECT_EQ(e->getSeverity(), Exception::Warning);
        EXPECT_STREQ(e->asString(), "WARNING IN X::y [C] m");
    }
}

// Assigning through a reference to itself must keep the severity and every text as they were.
TEST(Exception, SelfAssignmentLeavesItUnchanged) {
    Exception e(Exception::Error, "C", "X::y", "m");
    Exception& alias = e;
    e = alias;
    EXPECT_EQ(e.getSeverity(), Exception::Error);
    EXPECT_STREQ(e.asString(), "ERROR IN X::y [C] m");
}

// With no handler installed, handle() throws for Error and Fatal; the thrown object sits at
// another address than the one handle() was called on, yet carries the same fields and text, and
// ADD_FAILURE marks a handle() that returns instead.
TEST_F(ExceptionHandlerTest, DefaultHandlerThrowsACopyOfErrorsAndFatals) {
    for (Exception::Severity severity : {Exception::Error, Exception::Fatal}) {
        Exception raised(severity, "CODE", "Some::where", "went wrong");
        try {
            raised.handle();
            ADD_FAILURE() << "handle() returned for severity " << severity;
        } catch (const Exception& caught) {
            EXPECT_NE(&caught, &raised);
            EXPECT_EQ(caught.getSeverity(), severity);
            EXPECT_STREQ(caught.getCode(), "CODE");
            EXPECT_STREQ(caught.getContext(), "Some::where");
            EXPECT_STREQ(caught.getMessage(), "went wrong");
            EXPECT_STREQ(caught.asString(), raised.asString());
        }
    }
}

// Applications end their handlers with catch (const std::exception&): the
// copy the default handler throws must land there, whole, with what() giving
// the library's text.
TEST_F(ExceptionHandlerTest, DefaultHandlerThrowsWhatAStdExceptionHandlerCatches) {
    // Caught through std::exception, what() must give the asString() text, and dynamic_cast must
    // still find the Exception with its severity and code intact.
    for (Exception::Severity severity : {Exception::Error, Exception::Fatal}) {
        Exception raised(severity, "CODE", "Some::where", "went wrong");
        try {
            raised.handle();
            ADD_FAILURE() << "handle() returned for severity " << severity;
        } catch (const std::exception& caught) {
            EXPECT_STREQ(caught.what(), raised.asString());
            const Exception* kov = dynamic_cast<const Exception*>(&caught);
            ASSERT_NE(kov, nullptr);
            EXPECT_EQ(kov->getSeverity(), severity);
            EXPECT_STREQ(kov->getCode(), "CODE");
        }
    }
}

// For the original, a copy and an assigned object alike, what() returns the very pointer
// asString() does, and a cut text is just as long through what().
TEST(Exception, WhatIsTheTextOfAsStringForCopiesAndAssignmentsToo) {
    const Exception original(Exception::Warning, "W1", "A::b", "first");
    Exception copy(original);
    Exception assigned(Exception::Fatal, "F", "C::d", "other");
    assigned = original;
    const Exception* const all[] = {&original, &copy, &assigned};
    for (const Exception* each : all) {
        const std::exception& base = *each;
        EXPECT_STREQ(base.what(), "WARNING IN A::b [W1] first");
        EXPECT_EQ(base.what(), each->asString()) << "one buffer, inside the object";
    }
    const std::string longMessage(2000, 'x');
    const Exception cut(Exception::Error, "C", "X::y", longMessage.c_str());
    EXPECT_EQ(std::strlen(cut.what()), 1023u);
}

// A warning goes to standard error as its asString() text and one newline, and handle() returns
// without throwing.
TEST_F(ExceptionHandlerTest, DefaultHandlerWritesWarningsToStandardErrorAndReturns) {
    Exception warning(Exception::Warning, "W", "Some::where", "look out");
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(warning.handle());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WARNING IN Some::where [W] look out\n");
}

// Shared by the handlers below, across threads; each test that reads it clears it first.
std::vector<std::string> seen;
void recordingHandler(Exception& e) { seen.push_back(e.asString()); }

// Installed on the main thread, the handler is called for a raise on another thread too; joining
// before the check fixes the order of the two entries.
TEST_F(ExceptionHandlerTest, InstalledHandlerIsUsedOnEveryThread) {
    seen.clear();
    Exception::setExceptionHandler(&recordingHandler);
    Exception(Exception::Fatal, "F", "Main::thread", "m").handle();
    std::thread other([] { Exception(Exception::Error, "E", "Other::thread", "m").handle(); });
    other.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"FATAL ERROR IN Main::thread [F] m",
                                              "ERROR IN Other::thread [E] m"}));
}

// On OUTER the handler raises again, so handle() is entered a second time on the same thread while
// the first call is still running.
void reraisingHandler(Exception& e) {
    seen.push_back(e.getCode());
    if (std::strcmp(e.getCode(), "OUTER") == 0)
        Exception(Exception::Warning, "INNER", "Handler::run", "m").handle();
}

// The inner raise must reach the handler and return rather than wait on the outer call; the codes
// appear in call order.
TEST_F(ExceptionHandlerTest, HandlerMayRaiseAgainOnItsOwnThread) {
    seen.clear();
    Exception::setExceptionHandler(&reraisingHandler);
    Exception(Exception::Error, "OUTER", "A::b", "m").handle();
    EXPECT_EQ(seen, (std::vector<std::string>{"OUTER", "INNER"}));
}

// The default handler is in place, so the first raise throws out of handle() and records nothing
// in seen, which is why only E2 is expected at the end.
TEST_F(ExceptionHandlerTest, ThrowingHandlerLeavesTheLockFree) {
    seen.clear();
    EXPECT_THROW(Exception(Exception::Error, "E", "A::b", "m").handle(), Exception);
    // Were the handler's lock still held by this thread, the other thread
    // would wait for ever.
    ASSERT_TRUE(kovtest::finishesWithin(kovtest::kStuckAfter, [] {
        // Install and raise both run inside the bounded wait, so a lock still held would show as a
        // failed assertion instead of a hung test run.
        Exception::setExceptionHandler(&recordingHandler);
        Exception(Exception::Error, "E2", "Other::thread", "m").handle();
    })) << "the handler's lock is still held";
    EXPECT_EQ(seen, (std::vector<std::string>{"ERROR IN Other::thread [E2] m"}));
}

}  // namespace
