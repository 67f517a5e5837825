// Stores.cpp: the benchmark's scratch directories and prepared stores.
#include "Stores.h"

#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace bench {

namespace {

namespace fs = std::filesystem;

// The root's path, shared by every function here; empty until a StoreRoot sets it.
std::string& rootPath() {
    static std::string path;
    return path;
}

// Names of the prepared stores this process has asked for, with their directories; emptied when
// the StoreRoot ends.
std::map<std::string, std::string>& prepared() {
    static std::map<std::string, std::string> stores;
    return stores;
}

}  // namespace

StoreRoot::StoreRoot() {
    const char* configured = std::getenv("KOV_BENCH_DIR");
    // An unset or empty KOV_BENCH_DIR means the working directory.
    fs::path parent = configured != nullptr && *configured != '\0' ? fs::path(configured)
                                                                   : fs::current_path();
    fs::create_directories(parent);
    // A directory of this run's own: what is removed at the end is only
    // what this run made.
    std::string pattern = (fs::absolute(parent) / "kov-bench-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why the string's own buffer is passed, and
    // fails rather than reuse an existing name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a directory under " + parent.string());
    }
    rootPath() = pattern;
}

// An attached root is not owned, so the destructor leaves its files in place.
StoreRoot::StoreRoot(Attached, const std::string& aPath) : myOwned(false) {
    if (!fs::is_directory(aPath)) throw std::runtime_error("no store root " + aPath);
    rootPath() = aPath;
}

StoreRoot StoreRoot::attach(const std::string& aPath) {
    return StoreRoot(Attached{}, aPath);
}

StoreRoot::~StoreRoot() {
    if (myOwned) {
        std::error_code ignored;
        fs::remove_all(rootPath(), ignored);
    }
    // The map is cleared whether or not the files are removed, so a later root does not hand out
    // this one's directories.
    prepared().clear();
}

const std::string& StoreRoot::path() const {
    return rootPath();
}

const std::string& storeRootPath() {
    return rootPath();
}

std::string freshDirectory(const std::string& aName) {
    if (rootPath().empty()) throw std::logic_error("no store root");
    fs::path directory = fs::path(rootPath()) / aName;
    // Anything already there is removed first, so the directory is empty on return.
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory.string();
}

void removeDirectory(const std::string& aPath) {
    std::error_code ignored;
    fs::remove_all(aPath, ignored);
}

std::string copyOfDirectory(const std::string& aSource, const std::string& aName) {
    std::string directory = freshDirectory(aName);
    // The source's contents, subdirectories included, go inside the new directory.
    fs::copy(aSource, directory, fs::copy_options::recursive);
    return directory;
}

const std::string& preparedStore(const std::string& aName,
                                 const std::function<void(const std::string&)>& aBuild) {
    auto found = prepared().find(aName);
    if (found != prepared().end()) return found->second;
    if (rootPath().empty()) throw std::logic_error("no store root");
    // Written once the store is whole: another process of this run may
    // have built it already.
    const fs::path ready = fs::path(rootPath()) / (aName + ".ready");
    std::string directory = (fs::path(rootPath()) / aName).string();
    // Without the marker the directory is rebuilt from empty, so a build cut short before the
    // marker is written is started over.
    if (!fs::exists(ready)) {
        directory = freshDirectory(aName);
        aBuild(directory);
        // The marker is a file holding one newline; the temporary stream closes it at the end of
        // the statement.
        std::ofstream(ready.string()).put('\n');
    }
    return prepared().emplace(aName, directory).first->second;
}

}  // namespace bench
