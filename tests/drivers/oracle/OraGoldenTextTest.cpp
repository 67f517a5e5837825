// Every text the driver builds for the archive model, compared with the
// reviewed golden file.  KOV_UPDATE_GOLDEN=1 rewrites the file instead
// (then read the difference before committing it).
#include "OraTexts.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace oratest {
namespace {

const char* const kGoldenFile = KOV_TEST_ORACLE_GOLDEN_DIR "/archive.txt";

std::string render(const NamedTexts& aTexts) {
    std::string text;
    for (const auto& each : aTexts) text += "==== " + each.first + "\n" + each.second + "\n";
    return text;
}

class OraGoldenTextTest : public OraFixture {};

TEST_F(OraGoldenTextTest, EveryTextMatchesTheReviewedGoldenFile) {
    const std::string actual = render(archiveTexts(backend, driver, model, traceStream));
    if (std::getenv("KOV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(kGoldenFile) << actual;
        GTEST_SKIP() << "rewrote " << kGoldenFile;
    }
    std::ifstream file(kGoldenFile);
    ASSERT_TRUE(file) << kGoldenFile;
    std::stringstream expected;
    expected << file.rdbuf();
    // Compared section by section, so a difference names its text.
    std::istringstream want(expected.str()), got(actual);
    std::string wantLine, gotLine, section;
    int line = 0;
    while (std::getline(want, wantLine)) {
        ++line;
        if (wantLine.rfind("==== ", 0) == 0) section = wantLine;
        ASSERT_TRUE(std::getline(got, gotLine)) << "missing from line " << line << " on";
        ASSERT_EQ(gotLine, wantLine) << "line " << line << " in " << section;
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << "more text than the golden file holds";
}

}  // namespace
}  // namespace oratest
