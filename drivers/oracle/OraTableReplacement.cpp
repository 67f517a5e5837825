// OraTableReplacement.cpp: the catalogue of an Oracle table, its renames
// and the tests of the type check.
#include <drivers/oracle/OraTableReplacement.h>

#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/sqlsupport/SqlValueLoss.h>

#include <cctype>
#include <string>

namespace Kov {

namespace {

// A column as user_tab_columns describes it.  NUMBER(1) is how the driver
// keeps a bool; FLOAT(p) counts binary digits, and the driver keeps a
// float as FLOAT(35), a double as FLOAT(75).
SqlValueType typeOf(const std::string& aType, int aPrecision, int aScale, int aLength) {
    SqlValueType type;
    // Scale above zero means fractional digits, so NUMBER(10,2) maps to Real.
    if (aType == "NUMBER") {
        if (aScale > 0) {
            type.kind = SqlValueKind::Real;
        } else if (aPrecision == 1) {
            // NUMBER(1) is a bool column; one decimal digit holds -9 to 9.
            type = sqlWholeRange(-9, 9, SqlValueKind::Flag);
        } else {
            type = sqlDecimalWholeType(aPrecision);
        }
    } else if (aType == "BINARY_FLOAT" || (aType == "FLOAT" && aPrecision <= 35)) {
        type.kind = SqlValueKind::Single;
    } else if (aType == "FLOAT" || aType == "BINARY_DOUBLE") {
        type.kind = SqlValueKind::Real;
    } else if (aType == "DATE" || aType.rfind("TIMESTAMP", 0) == 0) {
        type.kind = SqlValueKind::Time;
    } else if (aType == "BLOB" || aType == "RAW" || aType == "LONG RAW") {
        type.kind = SqlValueKind::Binary;
    } else if (aType == "VARCHAR2" || aType == "CHAR" || aType == "NVARCHAR2" ||
               aType == "NCHAR") {
        type = sqlTextType(aLength);
    } else if (aType == "CLOB" || aType == "NCLOB" || aType == "LONG") {
        // Length 0 is how LOB texts are marked; exampleRow recognises a CLOB by a Text kind with
        // maxLength 0. A data type that matches no branch keeps the default-constructed type.
        type = sqlTextType(0);
    }
    return type;
}

// A name that can stand unquoted in a statement (the dictionary's own
// names, "$" and "#" included).
bool isUnquotedName(const std::string& aName) {
    // A name must start with a letter, and every character must be a letter, a digit, '_', '$' or
    // '#'. "SYS_IL01$" passes; "my idx" fails on its space.
    if (aName.empty() || !std::isalpha(static_cast<unsigned char>(aName[0]))) return false;
    for (char c : aName) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#') {
            return false;
        }
    }
    return true;
}

}  // namespace

void OraTables::run(const String& aText) { myDriver.execute(aText); }

const SqlReservedWords& OraTables::reservedWords() const { return oraReservedWords(); }

bool OraTables::exists(const String& aTable) { return myDriver.tableExists(aTable); }

std::vector<SqlStoredColumn> OraTables::storedColumns(const String& aTable) {
    std::vector<SqlStoredColumn> columns;
    // The order of the >> reads below must match the order of the selected columns. Each
    // dictionary row becomes one SqlStoredColumn.
    OraStream query(&myDriver, 25,
                    "SELECT column_name, data_type, data_precision, data_scale, char_length "
                    "FROM user_tab_columns WHERE table_name = " +
                        oraDictionaryName(aTable),
                    myDriver.getConnection());
    while (!query.eof()) {
        std::string name;
        std::string type;
        int precision = 0;
        int scale = 0;
        int length = 0;
        query >> name >> type >> precision >> scale >> length;
        columns.push_back({name.c_str(), typeOf(type, precision, scale, length)});
    }
    return columns;
}

long long OraTables::countRows(const String& aTable, const String& aCondition) {
    // aCondition is inserted as ready SQL text. A buffer of one row is enough, since COUNT(*)
    // returns a single row.
    OraStream query(&myDriver, 1,
                    "SELECT COUNT(*) FROM " + written(aTable) + " WHERE " + aCondition,
                    myDriver.getConnection());
    long count = 0;
    if (!query.eof()) query >> count;
    return count;
}

bool OraTables::exampleRow(const String& aTable, const String& aCondition,
                           const SqlStoredColumn& aColumn, unsigned long& anID, String& aValue) {
    const String column = written(aColumn.name);
    // Only the shown value is converted. Times become text, a BLOB becomes its length, and a CLOB
    // is cut to its first 41 characters, so that a large object is never fetched whole.
    const bool clob = aColumn.type.kind == SqlValueKind::Text && aColumn.type.maxLength == 0;
    String shown = column;
    if (aColumn.type.kind == SqlValueKind::Time) {
        shown = "TO_CHAR(" + column + ", 'YYYY-MM-DD HH24:MI:SS')";
    } else if (aColumn.type.kind == SqlValueKind::Binary) {
        shown = "DBMS_LOB.GETLENGTH(" + column + ")";
    } else if (clob) {
        shown = "DBMS_LOB.SUBSTR(" + column + ", 41, 1)";
    }
    // The condition is parenthesised so that an OR inside it stays under the ROWNUM limit: "a = 1
    // OR b = 2" becomes "(a = 1 OR b = 2) AND ROWNUM = 1".
    OraStream query(&myDriver, 1,
                    "SELECT kovobjectid, " + shown + " FROM " + written(aTable) + " WHERE (" +
                        aCondition +
                        ") AND ROWNUM = 1",
                    myDriver.getConnection());
    // false when no row matches the condition; anID and aValue are then left untouched.
    if (query.eof()) return false;
    query >> anID;
    switch (aColumn.type.kind) {
        case SqlValueKind::Whole:
        case SqlValueKind::Flag:
        case SqlValueKind::Single:
        // All numeric kinds are read as double. The Single flag lets sqlExampleOf format the value
        // as a float.
        case SqlValueKind::Real: {
            double value = 0;
            query >> value;
            aValue = sqlExampleOf(value, aColumn.type.kind == SqlValueKind::Single);
            break;
        }
        case SqlValueKind::Binary: {
            long size = 0;
            query >> size;
            aValue = "a blob of " + String(size) + " bytes";
            break;
        }
        // Text and time columns are read as strings. The time text is already formatted by
        // TO_CHAR; texts go through sqlExampleOf.
        default: {
            std::string value;
            query >> value;
            aValue = aColumn.type.kind == SqlValueKind::Time ? String(value.c_str())
                                                             : sqlExampleOf(value.c_str());
            break;
        }
    }
    return true;
}

void OraTables::refuse(const String& aMessage) {
    throw OraRefusal(static_cast<const char*>(aMessage));
}

void OraTables::beforeChange(Model* aModel, String& aStep) {
    // The step text is taken before the driver marks the upgrade, which is committed as soon as it
    // is written.
    aStep = sqlMarkStep(aModel);
    myDriver.markUpgrade(aModel);
}

bool OraTables::rowsAside(const String& aTable) {
    // A nonzero stored version under sqlRowsAsideKind is what records that the table's rows are
    // set aside.
    return myDriver.storedVersion(aTable, sqlRowsAsideKind) != 0;
}

void OraTables::setRowsAside(Model* aModel, const String& aTable, bool anAside) {
    myDriver.recordRowsAside(aModel, aTable, anAside);
}

String OraTables::failureText() const {
    try {
        // The active exception is rethrown in order to classify it, so this may only be called
        // from inside a catch handler; with no exception active, throw; calls std::terminate.
        throw;
    } catch (const StreamError& error) {
        return oraErrorText(error).c_str();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "a failure of unknown kind";
    }
}

String OraTables::renameTable(const String& aFrom, const String& aTo) const {
    return "ALTER TABLE " + written(aFrom) + " RENAME TO " + written(aTo);
}

// Oracle commits each DDL statement, so the generic replacement cannot count on a rollback to undo
// its steps.
bool OraTables::rollsBackSchemaChanges() const { return false; }

// A LOB column's own index goes only with its table.
std::vector<String> OraTables::indicesOf(const String& aTable) {
    std::vector<String> names;
    OraStream query(&myDriver, 25,
                    "SELECT index_name FROM user_indexes WHERE table_name = " +
                        oraDictionaryName(aTable) + " AND index_type <> 'LOB'",
                    myDriver.getConnection());
    while (!query.eof()) {
        std::string name;
        query >> name;
        // Index names that fail isUnquotedName are left out; such indices are not renamed and go
        // with their table.
        if (isUnquotedName(name)) names.push_back(name.c_str());
    }
    return names;
}

String OraTables::renameIndex(const String& aFrom, const String& aTo) const {
    return "ALTER INDEX " + written(aFrom) + " RENAME TO " + written(aTo);
}

String OraTables::changesAsSingle(const String& aColumn, const SqlValueType&) const {
    // The value is rounded through BINARY_FLOAT and compared as a double: 0.1 becomes about
    // 0.100000001 and counts as changing, while 0.5 survives. A NULL column compares as unknown
    // and is never counted.
    return "TO_BINARY_DOUBLE(TO_BINARY_FLOAT(" + aColumn + ")) <> TO_BINARY_DOUBLE(" + aColumn +
           ")";
}

String OraTables::longerThan(const String& aColumn, int aLength, const SqlValueType&) const {
    // The comparison is built as "LENGTH(c) > 10" for aLength 10. As with the float test, NULL
    // columns are never counted.
    return "LENGTH(" + aColumn + ") > " + String(aLength);
}

}  // namespace Kov
