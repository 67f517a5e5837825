// OraBootstrap.cpp: the bookkeeping schema a driver makes sure of at open:
// the version table kovmodel with its unique index, the sequence
// kovobjectid and the package oid whose function get draws from it.
//
// Each part is probed on its own and whatever is missing is created, so a
// schema left half made (a failure between two of these statements, each
// of which Oracle commits by itself) is completed at the next open.
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraStream.h>

namespace Kov {

void OraDriver::createModelTable() {
    if (!tableExists("kovmodel")) {
        execute(String("CREATE TABLE kovmodel(") + "name VARCHAR2(30) NOT NULL," +
                "object VARCHAR2(10) NOT NULL," + "version NUMBER(10) NOT NULL)");
    }
    if (!hasRow("SELECT index_name FROM user_indexes WHERE index_name = 'KOVMODEL_PK'")) {
        execute("CREATE UNIQUE INDEX kovmodel_pk ON kovmodel (name,object)");
    }
}

void OraDriver::createObjectIDSequence() {
    if (!hasRow("SELECT sequence_name from user_sequences where sequence_name = 'KOVOBJECTID'")) {
        execute("CREATE SEQUENCE kovobjectid");
    }
    int parts = 0;
    {
        OraStream query(this, 1,
                        "SELECT object_type FROM user_objects WHERE object_name = 'OID'"
                        " AND object_type IN ('PACKAGE','PACKAGE BODY') AND status = 'VALID'",
                        *myConnection);
        while (!query.eof()) {
            std::string type;
            query >> type;
            ++parts;
        }
    }
    if (parts == 2) return;
    execute(String("CREATE OR REPLACE PACKAGE oid AS\n") + "  FUNCTION get RETURN NUMBER; \n" +
            "END oid;\n");
    execute(String("CREATE OR REPLACE PACKAGE BODY oid AS\n") +
            "  FUNCTION get RETURN NUMBER IS \n" + "    i NUMBER(10); \n" + "  BEGIN \n" +
            "    SELECT kovobjectid.nextval INTO i FROM DUAL; \n" + "    RETURN i; \n" +
            "  END get; \n" + "END oid;\n");
}

}  // namespace Kov
