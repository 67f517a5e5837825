// AppStore.h: the store an end-to-end application runs on, chosen from its
// command line ("files <directory>" or "access <directory>"), and the main
// that empties the directory, runs the application there and turns an
// uncaught library error into a failure.
//
// Thread-safety: one thread, as the applications run.
#ifndef KOV_TESTS_ZELKOR_E2E_APP_STORE_H
#define KOV_TESTS_ZELKOR_E2E_APP_STORE_H

#include <db/lib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace e2e {

struct Store {
  const char* driver;
  const char* user;
  const char* password;
  std::string database;
};

// Runs aRun on a new store of the kind argv names, in the directory argv
// names: a flat-file store opened as aUser with aPassword, or an Access
// database file anAccessFile opened as admin.  Returns the exit code: 2 for
// a bad command line, 1 when aRun reports a failure or throws.
inline int runOnStore(int argc, char** argv, const char* aUser, const char* aPassword,
                      const char* anAccessFile, int (*aRun)(const Store&)) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s files|access <directory>\n", argv[0]);
    return 2;
  }
  std::string kind = argv[1];
  std::string directory = argv[2];
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  Store store{"kovflsm13", aUser, aPassword, directory + "/database.kov"};
  if (kind == "access") {
#ifdef KOV_TEST_ACCESS_ODBCSYSINI
    ::setenv("ODBCSYSINI", KOV_TEST_ACCESS_ODBCSYSINI, 1);
    ::unsetenv("ODBCINSTINI");
    store = Store{"kovmxsm13", "admin", "", directory + "/" + anAccessFile};
#else
    (void)anAccessFile;
    std::fprintf(stderr, "built without the Access driver\n");
    return 2;
#endif
  } else if (kind != "files") {
    std::fprintf(stderr, "unknown store %s\n", kind.c_str());
    return 2;
  }
  try {
    return aRun(store);
  } catch (const Exception& anError) {
    std::printf("FAILED: %s\n", anError.asString());
    return 1;
  }
}

}  // namespace e2e

#endif
