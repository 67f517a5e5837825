// SchemaStore.h: the tool's stored model opened on a fresh flat-file store
// in a temporary directory, for tests.
//
// The password hash is made cheap (tests open stores often) and the store
// is closed before its directory goes.
#ifndef KOV_TESTS_ZELKOR_SCHEMA_STORE_H
#define KOV_TESTS_ZELKOR_SCHEMA_STORE_H

#include <tests/drivers/files/TempDirectory.h>
#include <zelkor/model/ZKSchema.h>

#include <cstdlib>
#include <string>

namespace kovtest {

inline void cheapStorePasswords() { ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1); }

class SchemaStore {
public:
  SchemaStore() {
    cheapStorePasswords();
    open();
  }
  ~SchemaStore() {
    try {
      if (schema.isOpen()) schema.close();
    } catch (...) {
      // The directory goes anyway.
    }
  }
  SchemaStore(const SchemaStore&) = delete;
  SchemaStore& operator=(const SchemaStore&) = delete;

  void open() { schema.open("kovflsm13", "designer", "design-pw", database().c_str(), ""); }
  void reopen() {
    schema.close();
    open();
  }
  std::string database() const { return directory.file("database.kov"); }

  TempDirectory directory;
  ZKSchema schema;
};

}  // namespace kovtest

#endif
