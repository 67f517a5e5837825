// Account.h: the example's printed account and its checks.
//
// Every step of the example says what it does and what came back; a check
// compares what came back with what the example expects and marks the line
// "ok" or "DIFFERS".  The program's exit code is non-zero when any check
// differed, so a run is also a test.
#ifndef KOV_EXAMPLES_LIBRARY_ACCOUNT_H
#define KOV_EXAMPLES_LIBRARY_ACCOUNT_H

#include <db/Export.h>

#include <string>
#include <vector>

class Account {
public:
    // A numbered chapter heading.
    void chapter(const char* aTitle);
    // One indented line of the account.
    void say(const char* aFormat, ...) KOV_PRINTF(2, 3);
    // Records a check; says what was checked and whether it held.
    bool check(bool aHeld, const char* aFormat, ...) KOV_PRINTF(3, 4);
    // Prints the lines under a heading and checks them against the
    // expected ones, in order.
    bool checkLines(const char* aWhat, const std::vector<std::string>& aGot,
                    const std::vector<std::string>& anExpected);

    int checks() const { return myChecks; }
    int failures() const { return myFailures; }

private:
    int myChapter = 0;
    int myChecks = 0;
    int myFailures = 0;
};

#endif
