// AccessTestSupport.cpp: the test build's ODBC driver for the whole
// process.  The driver manager reads where odbcinst.ini is once, at the
// first ODBC call, so the setting is made before any test runs.
#include "AccessTestSupport.h"

namespace {

const bool theTestOdbcDriverIsUsed = (accesstest::useTestOdbcDriver(), true);

}  // namespace
