// MsxsCreateHandler.cpp: Access's column types.
#include <drivers/access/MsxsCreateHandler.h>

#include <drivers/access/MsxsReservedWords.h>

#include <db/StoreNames.h>
#include <db/Timestamp.h>

namespace Kov {

namespace {

// The time of the upgrade, as a text literal that reads the same whatever
// the database's language and date settings.
String nowLiteral() {
    return "'" + Timestamp::now().asString("%Y-%m-%d %H:%M:%S") + "'";
}

// Access keeps no stored procedures: no parameter texts.
SqlColumnTypes accessTypes() {
    return SqlColumnTypes{
        .whole = {" INTEGER NOT NULL,", "", "0"},
        .flag = {" BIT NOT NULL,", "", "0"},
        .single = {" SINGLE NOT NULL,", "", "0"},
        .real = {" DOUBLE NOT NULL,", "", "0"},
        .time = {" TIMESTAMP NOT NULL,", "", nowLiteral()},
        .binary = {" LONGBINARY NULL,", "", "NULL"},
        .longText = {" LONGTEXT NULL,", "", "''"},
        // The longest text a VARCHAR column holds; longer ones are LONGTEXT.
        .longestVarchar = 255,
        .varcharEmpty = "''",
    };
}

}  // namespace

MsxsCreateHandler::MsxsCreateHandler(Class* aClass)
    : SqlCreateHandler(aClass, accessTypes(), msxsReservedWords(), "CRECLS",
                       "MsxsDriver::createClass") {
    myDropView = "DROP TABLE " + written(StoreNames::view(myClassName));
}

MsxsCreateHandler::~MsxsCreateHandler() = default;

}  // namespace Kov
