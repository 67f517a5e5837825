// The OCI backend's reading of what a statement's execution answers, over
// a table of stand-in client functions (no Oracle client is here): a
// success with information passes, unless the information is that the
// statement created stored code with compilation errors.
#include <drivers/oracle/OciHandles.h>
#include <drivers/oracle/StreamError.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace oratest {
namespace {

using namespace Kov;
using namespace Kov::oci;

// What the stand-in client answers to the next execution.
sword theExecuteResult = OCI_SUCCESS;
sb4 theErrorCode = 0;
const char* theErrorText = "";

int theHandle;  // the address every handle the stand-ins allocate points to

sword allocHandle(const void*, void** aHandle, ub4, std::size_t, void**) {
    *aHandle = &theHandle;
    return OCI_SUCCESS;
}
sword freeHandle(void*, ub4) { return OCI_SUCCESS; }
sword prepare(OCIStmt*, OCIError*, const unsigned char*, ub4, ub4, ub4) { return OCI_SUCCESS; }
sword attrGet(const void*, ub4, void* aValue, ub4*, ub4, OCIError*) {
    *static_cast<ub2*>(aValue) = 0;  // no query
    return OCI_SUCCESS;
}
sword execute(OCISvcCtx*, OCIStmt*, OCIError*, ub4, ub4, const OCISnapshot*, OCISnapshot*,
              ub4) {
    return theExecuteResult;
}
sword errorGet(void*, ub4, unsigned char*, sb4* aCode, unsigned char* aText, ub4 aSize, ub4) {
    *aCode = theErrorCode;
    std::strncpy(reinterpret_cast<char*>(aText), theErrorText, aSize - 1);
    return OCI_SUCCESS;
}

TEST(OciExecute, ASuccessWithInformationFailsOnlyForCodeCompiledWithErrors) {
    OciFunctions functions{};
    functions.handleAlloc = allocHandle;
    functions.handleFree = freeHandle;
    functions.stmtPrepare = prepare;
    functions.attrGet = attrGet;
    functions.stmtExecute = execute;
    functions.errorGet = errorGet;
    auto session = std::make_shared<OciSessionHandles>();
    session->api = &functions;
    session->error = reinterpret_cast<OCIError*>(&theHandle);
    session->loggedOn = true;

    const struct {
        sword result;
        sb4 code;
        const char* text;
        int thrown;  // 0: nothing thrown
        const char* message;
    } cases[] = {
        {OCI_SUCCESS, 0, "", 0, ""},
        {OCI_SUCCESS_WITH_INFO, 24344, "ORA-24344: success with compilation error\n",
         kCompiledWithErrors, "ORA-24344: success with compilation error"},
        {OCI_SUCCESS_WITH_INFO, 28002, "ORA-28002: the password will expire within 7 days", 0,
         ""},
        {OCI_ERROR, 942, "ORA-00942: table or view does not exist", 942,
         "ORA-00942: table or view does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        theExecuteResult = c.result;
        theErrorCode = c.code;
        theErrorText = c.text;
        BoundText text;
        text.serverText = "CREATE OR REPLACE PACKAGE p AS END p;";
        std::unique_ptr<StreamStatement> statement = makeOciStatement(session, text, 1);
        int thrown = 0;
        std::string message;
        try {
            statement->execute(StreamRow());
        } catch (const StreamError& error) {
            thrown = error.getCode();
            message = error.getMessage();
        }
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(message, c.message);
    }
}

}  // namespace
}  // namespace oratest
