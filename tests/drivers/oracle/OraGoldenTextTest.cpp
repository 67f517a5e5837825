// Every text the driver builds for the archive model, compared with the
// reviewed golden file.  KOV_UPDATE_GOLDEN=1 rewrites the file instead
// (then read the difference before committing it).
#include "OraTexts.h"

namespace oratest {
namespace {

class OraGoldenTextTest : public OraFixture {};

TEST_F(OraGoldenTextTest, EveryTextMatchesTheReviewedGoldenFile) {
    EXPECT_TRUE(
        matchesGoldenFile("archive.txt", archiveTexts(backend, driver, model, traceStream)));
}

}  // namespace
}  // namespace oratest
