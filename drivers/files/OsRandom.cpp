// OsRandom.cpp: the kernel's random generator through getrandom(2).
#include <drivers/files/OsRandom.h>

#include <cerrno>
#include <sys/random.h>

namespace Kov {

bool systemRandomBytes(void* aBuffer, size_t aSize) {
    char* next = static_cast<char*>(aBuffer);
    // getrandom may fill less than asked, so the loop advances past each partial fill; a zero
    // aSize returns true at once.
    while (aSize > 0) {
        const ssize_t n = ::getrandom(next, aSize, 0);
        if (n < 0) {
            // A signal is retried; any other error returns false with the buffer partly filled.
            if (errno == EINTR) continue;
            return false;
        }
        next += n;
        aSize -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace Kov
