// PasswordVerifier.cpp: salted, iterated password hashing with Nettle.
//
// Nettle rather than OpenSSL's libcrypto: the same PBKDF2 with HMAC-SHA-256
// (the verifiers are the same bytes), but a small library that needs no
// start-up of its own.  libcrypto's loading and first use cost a new
// process about 2 ms before the first hash, and its PBKDF2 took twice
// Nettle's time for the default iterations.
#include <drivers/files/PasswordVerifier.h>

#include <drivers/files/OsRandom.h>

#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

#include <atomic>
#include <charconv>
#include <cstring>

namespace Kov {

namespace {

constexpr std::string_view kPrefix = "$kov-pbkdf2-sha256$";
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;

std::string toHex(const unsigned char* aBytes, size_t aSize) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < aSize; ++i) {
        text.push_back(digits[aBytes[i] >> 4]);
        text.push_back(digits[aBytes[i] & 0x0F]);
    }
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool fromHex(std::string_view aText, std::string& aBytes) {
    if (aText.size() % 2 != 0) return false;
    std::string bytes;
    for (size_t i = 0; i < aText.size(); i += 2) {
        const int high = hexDigit(aText[i]);
        const int low = hexDigit(aText[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    aBytes = std::move(bytes);
    return true;
}

std::atomic<uint64_t> theIterationsHashed{0};

void derive(std::string_view aPassword, const std::string& aSalt, uint32_t anIterations,
            unsigned char* aHash) {
    theIterationsHashed.fetch_add(anIterations, std::memory_order_relaxed);
    pbkdf2_hmac_sha256(aPassword.size(), reinterpret_cast<const uint8_t*>(aPassword.data()),
                       anIterations, aSalt.size(), reinterpret_cast<const uint8_t*>(aSalt.data()),
                       kHashSize, aHash);
}

// Whether the two byte ranges of aSize are equal, in a time that does not
// depend on where they differ.
bool sameBytes(const void* aFirst, const void* aSecond, size_t aSize) {
    return memeql_sec(aFirst, aSecond, aSize) != 0;
}

// Splits "<iterations>$<salt>$<hash>" (the text after the prefix).
bool parse(std::string_view aRest, uint32_t& anIterations, std::string& aSalt,
           std::string& aHash) {
    const size_t first = aRest.find('$');
    if (first == std::string_view::npos) return false;
    const size_t second = aRest.find('$', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view count = aRest.substr(0, first);
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(),
                                              anIterations);
    if (error != std::errc() || end != count.data() + count.size() || anIterations == 0 ||
        anIterations > kMaxPasswordIterations) {
        return false;
    }
    return fromHex(aRest.substr(first + 1, second - first - 1), aSalt) &&
           aSalt.size() >= kSaltSize && fromHex(aRest.substr(second + 1), aHash) &&
           aHash.size() == kHashSize;
}

}  // namespace

bool makePasswordVerifier(std::string_view aPassword, uint32_t anIterations,
                          std::string& aVerifier, std::string& anError) {
    if (anIterations == 0 || anIterations > kMaxPasswordIterations) {
        anError = "the password hash needs between 1 and " +
                  std::to_string(kMaxPasswordIterations) + " iterations";
        return false;
    }
    std::string salt(kSaltSize, '\0');
    if (!systemRandomBytes(salt.data(), salt.size())) {
        anError = "the system gives no random bytes for the password salt";
        return false;
    }
    unsigned char hash[kHashSize];
    derive(aPassword, salt, anIterations, hash);
    aVerifier = std::string(kPrefix) + std::to_string(anIterations) + "$" +
                toHex(reinterpret_cast<const unsigned char*>(salt.data()), salt.size()) + "$" +
                toHex(hash, kHashSize);
    explicit_bzero(hash, sizeof hash);
    return true;
}

bool isPasswordVerifier(std::string_view aField) {
    return aField.substr(0, kPrefix.size()) == kPrefix;
}

PasswordCheck checkPassword(std::string_view aPassword, std::string_view aField) {
    if (!isPasswordVerifier(aField)) {
        return aPassword.size() == aField.size() &&
                       sameBytes(aPassword.data(), aField.data(), aField.size())
                   ? PasswordCheck::Match
                   : PasswordCheck::Mismatch;
    }
    uint32_t iterations;
    std::string salt;
    std::string stored;
    if (!parse(aField.substr(kPrefix.size()), iterations, salt, stored)) {
        return PasswordCheck::Damaged;
    }
    unsigned char hash[kHashSize];
    derive(aPassword, salt, iterations, hash);
    const bool same = sameBytes(hash, stored.data(), kHashSize);
    explicit_bzero(hash, sizeof hash);
    return same ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

PasswordCheck checkLogin(std::string_view aUser, std::string_view aPassword,
                         std::string_view aStoredUser, std::string_view aField) {
    // The password first, whoever is logging in: the store has one user,
    // and its own verifier makes a wrong user's check cost exactly what a
    // wrong password's does.
    const PasswordCheck password = checkPassword(aPassword, aField);
    const bool user = aUser.size() == aStoredUser.size() &&
                      sameBytes(aUser.data(), aStoredUser.data(), aUser.size());
    return user ? password : PasswordCheck::Mismatch;
}

uint64_t passwordIterationsHashed() {
    return theIterationsHashed.load(std::memory_order_relaxed);
}

}  // namespace Kov
