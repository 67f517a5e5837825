// Stores.h: where the benchmark keeps its stores, and the stores it
// prepares once and reads many times.
//
// Every store is a directory under one root, a new directory
// "kov-bench-XXXXXX" made by StoreRoot in $KOV_BENCH_DIR when set, otherwise
// in the working directory, and removed with everything in it when the
// StoreRoot ends.  A process that the benchmark starts for a fresh-process
// run works under its parent's root instead (StoreRoot::attach), and leaves
// it in place.
// Prepared stores are built on first use by the given function and kept
// until then; a finished one is marked on disk, so that the processes that
// share the root build each store once.
//
// Thread-safety: none; the benchmark runs on one thread.
#ifndef KOV_BENCH_STORES_H
#define KOV_BENCH_STORES_H

#include <functional>
#include <string>

namespace bench {

// The setting of the password-hash iterations of new flat-file stores.
constexpr const char* kPasswordIterationsVariable = "KOV_FILES_PASSWORD_ITERATIONS";

class StoreRoot {
public:
    StoreRoot();
    ~StoreRoot();
    // Works under an existing root, made by another process.
    static StoreRoot attach(const std::string& aPath);
    StoreRoot(const StoreRoot&) = delete;
    StoreRoot& operator=(const StoreRoot&) = delete;

    const std::string& path() const;

private:
    struct Attached {};
    StoreRoot(Attached, const std::string& aPath);
    bool myOwned = true;
};

// The root's path; empty while there is no StoreRoot.
const std::string& storeRootPath();

// An empty directory of that name under the root (emptied when present).
std::string freshDirectory(const std::string& aName);
void removeDirectory(const std::string& aPath);
// A fresh directory of that name holding a copy of aSource's files.
std::string copyOfDirectory(const std::string& aSource, const std::string& aName);

// The directory of the prepared store of that name, filled by aBuild (with
// the empty directory) the first time it is asked for.
const std::string& preparedStore(const std::string& aName,
                                 const std::function<void(const std::string&)>& aBuild);

}  // namespace bench

#endif
