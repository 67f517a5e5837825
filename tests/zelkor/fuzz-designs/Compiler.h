// Compiler.h: compiling the designs' modules as applications compile
// generated headers, several at once.
//
// Each module's source is compiled with the compiler that built Kov, the
// generated headers' folder on the include path, -Wall -Wextra -Werror:
// into a shared module in -std=c++20 (with the build's sanitizers), and
// checked once more in -std=gnu++20, whose extra macros (linux, unix)
// meet other names.
//
// Thread-safety: compileAll() runs its own threads and returns when all
// are done.
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_COMPILER_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_COMPILER_H

#include <string>
#include <vector>

namespace fuzzdesigns {

struct CompileJob {
    std::string source;
    std::string headers;  // the folder of the generated headers
    std::string module;   // the shared module to make
};

struct Compiled {
    bool built = false;        // -std=c++20, into the module
    bool gnuChecked = false;   // -std=gnu++20
    std::string output;        // the compiler's messages when either failed
};

// One result per job, in order; at most aJobs compilers at a time.
std::vector<Compiled> compileAll(const std::vector<CompileJob>& someJobs, int aJobs);

}  // namespace fuzzdesigns

#endif
