// Test.cpp: the test harness's banners, sub-test lines and timing.
//
// Output is assembled from separate print calls (name, marks, endings) so
// that an application's print function sees the same pieces on every
// platform; only the duration line is formatted into one text.
#include <db/Test.h>

#include <db/Exception.h>
#include <db/Timestamp.h>

#include <cstdio>
#include <cstring>

namespace Kov {

namespace {

const char* const Asterisks = "****************************************";

}  // namespace

// Set before any code of the library runs, so tests run from static
// constructors print too.
void (*Test::myPrint)(const char*) = &Test::defaultPrint;

Test::Test(const char* aName) : mySubTestPassed(true), myPassed(true) {
    std::snprintf(myName, NameSize, "%s", aName != nullptr ? aName : "");
}

Test::~Test() = default;

bool Test::start() {
    const Timestamp begin;
    println(Asterisks);
    print("START TEST: ");
    println(myName);

    doTest();

    if (myPassed) {
        print("PASSED TEST: ");
        println(myName);
    } else {
        print("!!!!! FAILED TEST: ");
        print(myName);
        println(" !!!!!!!!");
    }
    const Timestamp end;
    char lasted[64];
    std::snprintf(lasted, sizeof lasted, "Test lasted: %ld seconds", end - begin);
    println(lasted);
    println(Asterisks);
    return myPassed;
}

void Test::doTest() {
    try {
        run();
    } catch (Exception& e) {
        myPassed = false;
        println("**** ERROR FOUND ****");
        println(e.asString());
        println("ABORTING TEST");
    }
}

void Test::startTest(const char* aName) {
    mySubTestPassed = true;
    print(aName);
    print(" ");
}

void Test::verify(bool ok) {
    if (ok) {
        print("+");
    } else {
        myPassed = false;
        mySubTestPassed = false;
        print("-");
    }
}

void Test::endTest() {
    println(mySubTestPassed ? " PASSED" : " FAILED");
}

void Test::print(const char* aText) { myPrint(aText != nullptr ? aText : ""); }

void Test::println(const char* aText) {
    print(aText);
    print("\n");
}

void Test::setPrintMethod(void (*aPrint)(const char*)) {
    myPrint = aPrint != nullptr ? aPrint : &Test::defaultPrint;
}

void Test::defaultPrint(const char* aText) { std::fputs(aText, stdout); }

}  // namespace Kov
