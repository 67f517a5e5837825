// PasswordVerifier.h: the password field of the store's header.
//
// The header never holds a password.  It holds a verifier:
//     $kov-pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>
// where the hash is PBKDF2 with HMAC-SHA-256 (Nettle's) of the
// password, with a random 16-byte salt from the system's generator and the
// given number of iterations, 32 bytes long.  A password matches when the
// hash recomputed with the stored salt and iterations equals the stored one
// (compared in constant time).
//
// A password field that does not begin with "$kov-pbkdf2-sha256$" is a
// password kept as it was given, as another program of the format may
// keep it; it matches only the same bytes.
//
// Thread-safety: pure functions; safe from any thread.
#ifndef KOV_DRIVERS_FILES_PASSWORD_VERIFIER_H
#define KOV_DRIVERS_FILES_PASSWORD_VERIFIER_H

#include <cstdint>
#include <string>
#include <string_view>

namespace Kov {

// Iterations for the verifiers of new stores unless the driver is told
// otherwise.
inline constexpr uint32_t kDefaultPasswordIterations = 600000;
// The most iterations a stored verifier may ask for; more means the field is
// damaged (and checking it would take hours).
inline constexpr uint32_t kMaxPasswordIterations = 100000000;

// A new verifier of aPassword; false, with a message, when the system gives
// no random bytes or the hash cannot be computed, or anIterations is 0 or
// above the maximum.
bool makePasswordVerifier(std::string_view aPassword, uint32_t anIterations,
                          std::string& aVerifier, std::string& anError);

bool isPasswordVerifier(std::string_view aField);

enum class PasswordCheck { Match, Mismatch, Damaged };
PasswordCheck checkPassword(std::string_view aPassword, std::string_view aField);

}  // namespace Kov

#endif
