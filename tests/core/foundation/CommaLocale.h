// CommaLocale.h: a test fixture that switches the process to a locale whose
// decimal point is a comma, as a GUI toolkit may do behind the library's
// back.
//
// Fresh machines often carry no such locale, so the fixture compiles a tiny
// one (only LC_NUMERIC matters) with localedef, which every Debian system
// has, into a temporary directory and points LOCPATH at it.  A test is
// skipped when that is impossible.
#ifndef KOV_TESTS_COMMA_LOCALE_H
#define KOV_TESTS_COMMA_LOCALE_H

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kov-locale-XXXXXX";
        if (!mkdtemp(pattern)) GTEST_SKIP() << "no temporary directory";
        myDir = pattern;
        std::ofstream(myDir + "/comma.src") << "LC_NUMERIC\n"
                                                "decimal_point \",\"\n"
                                                "thousands_sep \".\"\n"
                                                "grouping 3;3\n"
                                                "END LC_NUMERIC\n";
        // A charmap of its own: the system's charmaps come with the
        // optional locales package.
        std::ofstream(myDir + "/comma.map") << "<code_set_name> KOV_COMMA\n"
                                                "CHARMAP\n"
                                                "<U002C> /x2c COMMA\n"
                                                "<U002E> /x2e FULL STOP\n"
                                                "END CHARMAP\n";
        // localedef warns (and exits non-zero) about the categories left
        // out; whether LC_NUMERIC took effect is checked below instead.
        std::string command = "localedef -c -f '" + myDir + "/comma.map' -i '" + myDir +
                              "/comma.src' '" + myDir + "/comma' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        setenv("LOCPATH", myDir.c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "comma")) GTEST_SKIP() << "cannot build a comma locale";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        if (std::strcmp(probe, "1,5") != 0) GTEST_SKIP() << "the comma locale has no effect";
    }

    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
        if (!myDir.empty()) std::filesystem::remove_all(myDir);
    }

private:
    std::string myDir;
};

#endif
