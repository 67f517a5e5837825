// The real backend on a machine without an Oracle client, through the
// engine: the plug-in loads, and opening a model fails with DBOPENERR
// naming the client library and the loader's reason.
#include "ArchiveModel.h"
#include "tests/core/engine/EngineTestSupport.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace oratest {
namespace {

TEST(OraClient, WithoutAClientOpeningFailsNamingTheLibraryAndTheReason) {
    void* client = dlopen("libclntsh.so", RTLD_NOW | RTLD_LOCAL);
    if (client != nullptr) {
        dlclose(client);
        GTEST_SKIP() << "an Oracle client is installed here";
    }
    Archive::ArchiveModel model;
    kovtest::Raised raised = kovtest::expectThrown(
        [&] { model.open("kovoram13", "scott", "tiger", "", "orcl"); }, "DBOPENERR");
    EXPECT_NE(raised.message.find("Ora[32108]: The Oracle client library libclntsh.so could not "
                                  "be loaded: "),
              std::string::npos)
        << raised.message;
    EXPECT_NE(raised.message.find("libclntsh.so: cannot open shared object file"),
              std::string::npos)
        << "the loader's own reason: " << raised.message;
    EXPECT_EQ(raised.message.find("tiger"), std::string::npos) << "the password is not shown";
    EXPECT_FALSE(model.isOpen());
    // The next attempt tries the client again and fails the same way.
    kovtest::expectThrown([&] { model.open("kovoram13", "scott", "tiger", "", "orcl"); },
                          "DBOPENERR");
}

}  // namespace
}  // namespace oratest
