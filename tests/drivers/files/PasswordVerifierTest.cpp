// Tests of the password field: verifiers for new stores, checking against
// them, and fields written by other programs that hold a password as
// given.
#include <drivers/files/PasswordVerifier.h>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT, not ASSERT, so when making the verifier fails the error is reported and the test
// carries on with whatever verifier holds.
std::string verifierOf(const std::string& aPassword, uint32_t anIterations = 1000) {
    std::string verifier;
    std::string error;
    EXPECT_TRUE(Kov::makePasswordVerifier(aPassword, anIterations, verifier, error)) << error;
    return verifier;
}

TEST(PasswordVerifier, HoldsSchemeIterationsSaltAndHashButNotThePassword) {
    const std::string verifier = verifierOf("s3cret", 1234);
    EXPECT_TRUE(Kov::isPasswordVerifier(verifier));
    // rfind(prefix, 0) == 0 checks that the verifier begins with the marker and the count 1234.
    EXPECT_EQ(verifier.rfind("$kov-pbkdf2-sha256$1234$", 0), 0u) << verifier;
    EXPECT_EQ(verifier.find("s3cret"), std::string::npos);
    EXPECT_EQ(verifier.find('\0'), std::string::npos);
    // 16 salt bytes and 32 hash bytes, in hex.
    const size_t lastDollar = verifier.rfind('$');
    // After the last '$' come 64 hex characters, which is 32 hash bytes.
    EXPECT_EQ(verifier.size() - lastDollar - 1, 64u);
    // The characters strictly between the last two '$' signs: 32 hex characters, which is 16 salt
    // bytes.
    EXPECT_EQ(lastDollar - verifier.rfind('$', lastDollar - 1) - 1, 32u);
}

TEST(PasswordVerifier, EachVerifierHasItsOwnSalt) {
    // Two verifiers made from the same password differ, which shows each call draws a new salt.
    EXPECT_NE(verifierOf("same"), verifierOf("same"));
}

TEST(PasswordVerifier, OnlyTheRightPasswordMatches) {
    const std::string verifier = verifierOf("s3cret");
    EXPECT_EQ(Kov::checkPassword("s3cret", verifier), Kov::PasswordCheck::Match);
    // Each wrong password differs in one way from "s3cret": it is empty, one character short, has
    // a trailing space, differs in case, or is another word.
    for (const char* wrong : {"", "s3cre", "s3cret ", "S3CRET", "other"}) {
        EXPECT_EQ(Kov::checkPassword(wrong, verifier), Kov::PasswordCheck::Mismatch) << wrong;
    }
    // An empty password still gets a verifier, and that verifier matches only the empty string.
    const std::string empty = verifierOf("");
    EXPECT_EQ(Kov::checkPassword("", empty), Kov::PasswordCheck::Match);
    EXPECT_EQ(Kov::checkPassword("x", empty), Kov::PasswordCheck::Mismatch);
}

// A login needs both the user and the password; a wrong user is refused
// as a wrong password is, also beside a field that is damaged or kept as
// given, and each check hashes the password with the stored verifier's
// iterations, whichever part is wrong.
TEST(PasswordVerifier, ALoginHashesThePasswordOnceWhicheverPartIsWrong) {
    // Each case gives the typed user and password against the stored user "u1" and the given
    // field, with the expected result and the iterations that one check should hash.
    const std::string verifier = verifierOf("pw", 1234);
    const struct {
        const char* user;
        const char* password;
        std::string field;
        Kov::PasswordCheck check;
        uint64_t iterations;
    } cases[] = {
        {"u1", "pw", verifier, Kov::PasswordCheck::Match, 1234},
        {"u1", "wrong", verifier, Kov::PasswordCheck::Mismatch, 1234},
        {"u2", "pw", verifier, Kov::PasswordCheck::Mismatch, 1234},
        {"U1", "pw", verifier, Kov::PasswordCheck::Mismatch, 1234},
        {"u1x", "pw", verifier, Kov::PasswordCheck::Mismatch, 1234},
        {"", "", verifier, Kov::PasswordCheck::Mismatch, 1234},
        {"u2", "wrong", verifier, Kov::PasswordCheck::Mismatch, 1234},
        {"u1", "pw", "pw", Kov::PasswordCheck::Match, 0},
        {"u2", "pw", "pw", Kov::PasswordCheck::Mismatch, 0},
        {"u1", "pw", "$kov-pbkdf2-sha256$x", Kov::PasswordCheck::Damaged, 0},
        {"u2", "pw", "$kov-pbkdf2-sha256$x", Kov::PasswordCheck::Mismatch, 0},
    };
    for (const auto& c : cases) {
        // passwordIterationsHashed() is a running total, so its difference across one checkLogin
        // call is the work that call did.
        const uint64_t before = Kov::passwordIterationsHashed();
        EXPECT_EQ(Kov::checkLogin(c.user, c.password, "u1", c.field), c.check)
            << c.user << " " << c.password << " " << c.field;
        EXPECT_EQ(Kov::passwordIterationsHashed() - before, c.iterations)
            << c.user << " " << c.password << " " << c.field;
    }
}

TEST(PasswordVerifier, AVerifierWrittenEarlierStillMatches) {
    // Written by another PBKDF2-HMAC-SHA-256 (Python's hashlib): the
    // stores' verifiers stay readable whichever library computes the hash.
    const std::string stored =
        "$kov-pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$"
        "4efb2bbb6d2eb58ea8deaed54417ae2fd87fd50a8a8568709363da60d4560606";
    EXPECT_EQ(Kov::checkPassword("secret", stored), Kov::PasswordCheck::Match);
    EXPECT_EQ(Kov::checkPassword("secreT", stored), Kov::PasswordCheck::Mismatch);
}

TEST(PasswordVerifier, TheStoredIterationCountIsTheOneUsed) {
    // The count comes from the verifier: changing it breaks the match.
    std::string verifier = verifierOf("pw", 1000);
    ASSERT_EQ(Kov::checkPassword("pw", verifier), Kov::PasswordCheck::Match);
    // Replaces the 6 characters of "$1000$" with "$1001$", keeping salt and hash. The stored hash
    // was made with 1000 iterations, so "pw" no longer matches.
    verifier.replace(verifier.find("$1000$"), 6, "$1001$");
    EXPECT_EQ(Kov::checkPassword("pw", verifier), Kov::PasswordCheck::Mismatch);
}

TEST(PasswordVerifier, DamagedVerifiersAreRecognised) {
    const std::string good = verifierOf("pw");
    // The marker "$kov-pbkdf2-sha256$" takes indices 0 to 18. Searching from 20 passes the count's
    // first digit and finds the '$' after "1000", so tail is "$salt$hash".
    const std::string tail = good.substr(good.find('$', 20));  // "$salt$hash"
    // Each entry breaks one part of a good verifier: the count is missing, zero, negative, far too
    // large, just too large, or not a number; the hash is cut by two characters, lengthened by
    // two, or ends in a non-hex letter; or the salt is one byte long.
    const std::string damaged[] = {
        "$kov-pbkdf2-sha256$",
        "$kov-pbkdf2-sha256$0" + tail,
        "$kov-pbkdf2-sha256$-5" + tail,
        "$kov-pbkdf2-sha256$999999999999" + tail,
        "$kov-pbkdf2-sha256$100000001" + tail,
        "$kov-pbkdf2-sha256$x" + tail,
        good.substr(0, good.size() - 2),
        good + "00",
        good.substr(0, good.size() - 1) + "g",
        "$kov-pbkdf2-sha256$1000$00$" + good.substr(good.rfind('$') + 1),
    };
    for (const std::string& field : damaged) {
        EXPECT_EQ(Kov::checkPassword("pw", field), Kov::PasswordCheck::Damaged) << field;
    }
}

TEST(PasswordVerifier, AFieldWithoutTheMarkerIsAPasswordAsGiven) {
    // Without the marker the field is compared as given: whole string and case-sensitive, and an
    // empty field matches an empty password.
    EXPECT_FALSE(Kov::isPasswordVerifier("plain"));
    EXPECT_EQ(Kov::checkPassword("plain", "plain"), Kov::PasswordCheck::Match);
    EXPECT_EQ(Kov::checkPassword("Plain", "plain"), Kov::PasswordCheck::Mismatch);
    EXPECT_EQ(Kov::checkPassword("plai", "plain"), Kov::PasswordCheck::Mismatch);
    EXPECT_EQ(Kov::checkPassword("", ""), Kov::PasswordCheck::Match);
}

TEST(PasswordVerifier, IterationCountsOutsideTheRangeAreRefused) {
    std::string verifier;
    std::string error;
    // Counts of 0 and kMaxPasswordIterations + 1 are both refused, and a refusal fills in error.
    EXPECT_FALSE(Kov::makePasswordVerifier("pw", 0, verifier, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Kov::makePasswordVerifier("pw", Kov::kMaxPasswordIterations + 1, verifier, error));
}

}  // namespace
