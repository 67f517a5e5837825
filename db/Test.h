// Test.h: a small unit-test harness for applications that test their models.
//
// A test is a subclass that implements run(); start() runs it between two
// banners, times it and reports whether it passed.  Inside run() the checks
// are grouped into sub-tests: startTest(name), one verify(ok) per check,
// endTest(), which prints one line such as "names ++-+ FAILED".  A
// Kov::Exception that escapes run() fails the test and is printed; other
// exceptions pass through.  A test starts as passed and only ever turns
// failed; an object is meant to be started once.
//
// Every piece of output goes through one replaceable print function, by
// default the standard output stream (no line end or flush of its own).
//
// Thread-safety: none.  The print function is a plain process-wide pointer;
// install it before tests run and run tests on one thread.
#ifndef KOV_DB_TEST_H
#define KOV_DB_TEST_H

#include <db/Export.h>

namespace Kov {

class KOV_API Test {
public:
    // The name is cut to its first 155 characters; null counts as "".
    explicit Test(const char* aName);
    virtual ~Test();
    Test(const Test&) = default;
    Test& operator=(const Test&) = default;

    // The test's body.
    virtual void run() = 0;

    // Runs the test with banners and timing; true when it passed.
    bool start();
    // Runs run(); a Kov::Exception escaping it fails the test and is printed.
    void doTest();

    // Begins a sub-test: prints its name and a blank.
    void startTest(const char* aName);
    // Prints "+" for a passed check, "-" for a failed one (failing the
    // sub-test and the test).
    void verify(bool ok);
    // Ends the sub-test's line with " PASSED" or " FAILED".
    void endTest();

    // Sends all output to aPrint from now on; null puts the standard output
    // back.
    static void setPrintMethod(void (*aPrint)(const char*));

protected:
    void print(const char* aText);
    // aText, then "\n" in a second call of the print function.
    void println(const char* aText);

private:
    static void defaultPrint(const char* aText);

    static constexpr int NameSize = 156;

    char myName[NameSize];
    bool mySubTestPassed;
    bool myPassed;

    static void (*myPrint)(const char*);
};

}  // namespace Kov

#endif
