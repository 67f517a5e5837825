// PasswordVerifier.cpp: salted, iterated password hashing with OpenSSL.
#include <drivers/files/PasswordVerifier.h>

#include <drivers/files/OsRandom.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>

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

bool derive(std::string_view aPassword, const std::string& aSalt, uint32_t anIterations,
            unsigned char* aHash) {
    return PKCS5_PBKDF2_HMAC(aPassword.data(), static_cast<int>(aPassword.size()),
                             reinterpret_cast<const unsigned char*>(aSalt.data()),
                             static_cast<int>(aSalt.size()), static_cast<int>(anIterations),
                             EVP_sha256(), static_cast<int>(kHashSize), aHash) == 1;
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
    if (!derive(aPassword, salt, anIterations, hash)) {
        anError = "the password hash cannot be computed";
        return false;
    }
    aVerifier = std::string(kPrefix) + std::to_string(anIterations) + "$" +
                toHex(reinterpret_cast<const unsigned char*>(salt.data()), salt.size()) + "$" +
                toHex(hash, kHashSize);
    OPENSSL_cleanse(hash, sizeof hash);
    return true;
}

bool isPasswordVerifier(std::string_view aField) {
    return aField.substr(0, kPrefix.size()) == kPrefix;
}

PasswordCheck checkPassword(std::string_view aPassword, std::string_view aField) {
    if (!isPasswordVerifier(aField)) {
        return aPassword.size() == aField.size() &&
                       CRYPTO_memcmp(aPassword.data(), aField.data(), aField.size()) == 0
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
    if (!derive(aPassword, salt, iterations, hash)) return PasswordCheck::Damaged;
    const bool same = CRYPTO_memcmp(hash, stored.data(), kHashSize) == 0;
    OPENSSL_cleanse(hash, sizeof hash);
    return same ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

}  // namespace Kov
