// OsRandom.h: random bytes from the operating system's generator.
//
// Thread-safety: safe from any thread.
#ifndef KOV_DRIVERS_FILES_OS_RANDOM_H
#define KOV_DRIVERS_FILES_OS_RANDOM_H

#include <cstddef>

namespace Kov {

// Fills aBuffer with aSize bytes from the kernel's cryptographic generator;
// false when it gives none.
bool systemRandomBytes(void* aBuffer, size_t aSize);

}  // namespace Kov

#endif
