// SqlDriverTables.cpp: a replacement's statements on an ODBC driver's
// main connection.
#include <drivers/sqlsupport/SqlDriverTables.h>

#include <drivers/sqlsupport/SqlDriver.h>
#include <drivers/sqlsupport/SqlValueLoss.h>

#include <db/Exception.h>
#include <db/Model.h>

#include <algorithm>
#include <exception>
#include <string>

namespace Kov {

// Both references are kept, not copied: the driver and the dialect must outlive this object.
SqlDriverTables::SqlDriverTables(SqlDriver& aDriver, const SqlTableDialect& aDialect)
    : myDriver(aDriver), myDialect(aDialect) {}

// Failures are never ignored here; they are thrown.
void SqlDriverTables::run(const String& aText) { myDriver.execute(aText, false); }

const SqlReservedWords& SqlDriverTables::reservedWords() const {
    return myDriver.reservedWords();
}

bool SqlDriverTables::exists(const String& aTable) { return myDriver.tableExists(aTable); }

// aCondition is pasted in as written. The count is read as an int and widened.
long long SqlDriverTables::countRows(const String& aTable, const String& aCondition) {
    SQLStatement statement =
        myDriver.query("SELECT COUNT(*) FROM " + written(aTable) + " WHERE " + aCondition);
    int count = 0;
    if (statement.fetch()) statement.get(count);
    return count;
}

bool SqlDriverTables::exampleRow(const String& aTable, const String& aCondition,
                                 const SqlStoredColumn& aColumn, unsigned long& anID,
                                 String& aValue) {
    // Only the first matching row is read, the object id first and then the column.
    SQLStatement statement = myDriver.query("SELECT KovObjectID, " + written(aColumn.name) +
                                            " FROM " + written(aTable) + " WHERE " + aCondition);
    if (!statement.fetch()) return false;
    unsigned int id = 0;
    statement.get(id);
    anID = id;
    // Numeric and flag kinds are read as a double, with Single passed on to sqlExampleOf. Time is
    // formatted to seconds, and Binary gives only its size, e.g. "a blob of 12 bytes". Every other
    // kind is read as text.
    switch (aColumn.type.kind) {
        case SqlValueKind::Whole:
        case SqlValueKind::Flag:
        case SqlValueKind::Single:
        case SqlValueKind::Real: {
            double value = 0;
            statement.get(value);
            aValue = sqlExampleOf(value, aColumn.type.kind == SqlValueKind::Single);
            break;
        }
        case SqlValueKind::Time: {
            Timestamp value;
            statement.get(value);
            aValue = value.asString("%Y-%m-%d %H:%M:%S");
            break;
        }
        case SqlValueKind::Binary: {
            Blob value;
            statement.get(value);
            aValue = "a blob of " + String(value.size()) + " bytes";
            break;
        }
        default: {
            String value;
            statement.get(value);
            aValue = sqlExampleOf(value);
            break;
        }
    }
    return true;
}

void SqlDriverTables::beforeChange(Model* aModel, String& aStep) {
    // The step text is set before the mark is written, so a failing markUpgrade is reported with
    // the step that was under way.
    aStep = sqlMarkStep(aModel);
    myDriver.markUpgrade(aModel);
}

bool SqlDriverTables::rowsAside(const String& aTable) {
    return myDriver.storedVersion(aTable, sqlRowsAsideKind) != 0;
}

// With anOld 0, writeVersion inserts the record when anAside is true and deletes it when false; it
// never updates.
void SqlDriverTables::setRowsAside(Model* aModel, const String& aTable, bool anAside) {
    // The record's value is the version the upgrade goes to (at least 1:
    // a row of 0 is none).
    myDriver.writeVersion(aTable, sqlRowsAsideKind, 0,
                          anAside ? std::max(1, aModel->getVersion()) : 0);
}

std::vector<SqlStoredColumn> SqlDriverTables::storedColumns(const String& aTable) {
    return myDialect.storedColumns(myDriver, aTable);
}

// An empty String when the dialect has no rename function.
String SqlDriverTables::renameTable(const String& aFrom, const String& aTo) const {
    return myDialect.renameTable != nullptr ? myDialect.renameTable(aFrom, aTo) : String();
}

// The value type is ignored: the dialect's test works from the column alone.
String SqlDriverTables::changesAsSingle(const String& aColumn, const SqlValueType&) const {
    return myDialect.changesAsSingle(aColumn);
}

String SqlDriverTables::longerThan(const String& aColumn, int aLength,
                                   const SqlValueType&) const {
    return myDialect.longerThan(aColumn, aLength);
}

bool SqlDriverTables::rollsBackSchemaChanges() const { return true; }

// The message keeps the dialect's prefix. For example, a prefix of "MSACCESS DRIVER: " comes
// before the replacement's own text.
void SqlDriverTables::refuse(const String& aMessage) {
    throw Exception(Exception::Error, myDialect.code, myDialect.context,
                    String(myDialect.prefix) + aMessage);
}

// Must be called inside a catch handler: the bare throw rethrows the exception currently being
// handled. It is matched as a Kov::Exception, then a std::exception, then anything else.
String SqlDriverTables::failureText() const {
    std::string text;
    try {
        throw;
    } catch (const Exception& failure) {
        text = static_cast<const char*>(failure.getMessage());
    } catch (const std::exception& failure) {
        text = failure.what();
    } catch (...) {
        text = "a failure of unknown kind";
    }
    // ODBCLib's diagnostics end with a line feed.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Line breaks inside the text become spaces, so the message stays on one line. For example,
    // "a\r\nb" becomes "a  b".
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return String(text.c_str());
}

}  // namespace Kov
