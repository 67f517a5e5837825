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
// A login (checkLogin) does the same work whether the user or the password
// is wrong: the password is hashed against the stored verifier also for a
// wrong user, and the user compared in constant time, so that the time a
// refusal takes does not tell whether the user name was right.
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

// Whether aUser with aPassword may open a store whose header holds
// aStoredUser and the password field aField: Match only when both are
// right; Mismatch for a wrong user, whatever the field holds; Damaged for
// the right user and a field that is no verifier of this form.
PasswordCheck checkLogin(std::string_view aUser, std::string_view aPassword,
                         std::string_view aStoredUser, std::string_view aField);

// The iterations of the password hash this process has computed so far,
// for the tests that show the work of a login (not its time, which
// belongs in benchmarks).
uint64_t passwordIterationsHashed();

}  // namespace Kov

#endif
