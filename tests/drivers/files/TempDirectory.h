// TempDirectory.h: a fresh directory for one test, removed afterwards, and
// small helpers to read and write whole files in it.
#ifndef KOV_TESTS_DRIVERS_FILES_TEMP_DIRECTORY_H
#define KOV_TESTS_DRIVERS_FILES_TEMP_DIRECTORY_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovtest {

class TempDirectory {
public:
    TempDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kovfiles-XXXXXX").string();
        // mkdtemp replaces the trailing six X's in the string's own buffer and creates that
        // directory, so pattern holds the final path afterwards; on failure the constructor
        // throws, so every object has a directory.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        myPath = pattern;
    }
    // The error_code overload keeps remove_all from throwing out of the destructor; a directory
    // that cannot be removed is left behind silently.
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(myPath, ignored);
    }
    // Copying is deleted so that two objects never remove the same directory.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return myPath; }
    std::string file(const std::string& aName) const { return myPath + "/" + aName; }

    // The names in the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        // directory_iterator yields entries in no specified order, so the names are sorted to make
        // results comparable.
        for (const auto& entry : std::filesystem::directory_iterator(myPath)) {
            result.push_back(entry.path().filename().string());
        }
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::string myPath;
};

inline std::string readFile(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + aPath);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& aPath, const std::string& aBytes) {
    // Truncating makes a shorter write replace the whole file instead of leaving the old tail.
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(aBytes.data(), static_cast<std::streamsize>(aBytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!out) throw std::runtime_error("cannot write " + aPath);
}

inline bool fileExists(const std::string& aPath) { return std::filesystem::exists(aPath); }

// Every file of a store's directory by name, with its bytes.
inline std::map<std::string, std::string> storeFiles(const std::string& aDirectory) {
    std::map<std::string, std::string> files;
    // Only the top level is read, not subdirectories; the map keeps the files ordered by name.
    for (const auto& entry : std::filesystem::directory_iterator(aDirectory)) {
        files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    return files;
}

}  // namespace kovtest

#endif
