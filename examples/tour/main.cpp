// A short tour of the core library's public foundation API.
#include <db/lib.h>

#include <cstdio>

int main() {
    Mutex lock;
    {
        MutexGuard guard(lock);
        std::printf("Kov core library loaded; a recursive lock was claimed and released.\n");
    }
    return 0;
}
