// The example's account: chapter headings, indented lines, and checks that
// mark each expected result as held or not and count the ones that were not.
#include "Account.h"

#include <cstdarg>
#include <cstdio>

void Account::chapter(const char* aTitle) {
    // The pre-increment numbers chapters from 1, and each heading is preceded by a blank line.
    std::printf("\n%d. %s\n", ++myChapter, aTitle);
}

void Account::say(const char* aFormat, ...) {
    std::va_list arguments;
    va_start(arguments, aFormat);
    std::fputs("   ", stdout);
    std::vprintf(aFormat, arguments);
    std::fputc('\n', stdout);
    va_end(arguments);
}

bool Account::check(bool aHeld, const char* aFormat, ...) {
    // Every call counts as a check, and a false aHeld also counts toward failures(). aHeld is
    // returned so that a caller can branch on it.
    ++myChecks;
    if (!aHeld) ++myFailures;
    std::va_list arguments;
    va_start(arguments, aFormat);
    std::fputs(aHeld ? "   ok       " : "   DIFFERS  ", stdout);
    std::vprintf(aFormat, arguments);
    std::fputc('\n', stdout);
    va_end(arguments);
    return aHeld;
}

bool Account::checkLines(const char* aWhat, const std::vector<std::string>& aGot,
                         const std::vector<std::string>& anExpected) {
    say("%s:", aWhat);
    for (const std::string& line : aGot) say("    %s", line.c_str());
    if (aGot.empty()) say("    (nothing)");
    // This is whole-vector equality, so the same lines are needed in the same order. The expected
    // lines are printed only when they differ.
    const bool held = aGot == anExpected;
    check(held, "%zu result(s), %s", aGot.size(),
          held ? "the expected ones" : "not the expected ones");
    if (!held) {
        say("  expected:");
        for (const std::string& line : anExpected) say("    %s", line.c_str());
    }
    return held;
}
