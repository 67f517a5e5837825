// SQLStatementExecute.cpp: markers, binding, execution and the value queue.
//
// Every marker is bound as a data-at-execution parameter whose token is its
// own number, so the driver asks for each value by number and gets it in
// one SQLPutData.  Some drivers size a value by the indicator cell they
// read when the statement runs, so a String's or Blob's cell holds its
// length as soon as set() queues it, and a direct text with markers runs
// only when its values are sent.
#include <drivers/sqlsupport/SQLStatement.h>

#include <drivers/sqlsupport/OdbcApi.h>
#include <drivers/sqlsupport/OdbcReport.h>
#include <drivers/sqlsupport/ParameterMarkers.h>
#include <drivers/sqlsupport/SQLCheck.h>
#include <drivers/sqlsupport/SQLDialect.h>
#include <drivers/sqlsupport/StmtData.h>

#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The ODBC calls take a non-const SQLCHAR*. The pointer is valid only while aText lives, which is
// why each caller passes a local String that outlasts the call.
SQLCHAR* sqlText(const Kov::String& aText) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(static_cast<const char*>(aText)));
}

// Raises "CHKSQL" unless the delimiters of the text pair up.
void requirePairedDelimiters(const std::vector<Kov::String>& someParts, const char* aSql) {
    // A text with k delimiters splits into k+1 parts, alternating plain text and marker word. An
    // even count means a "?" without its partner; "a ?int? b" gives three parts and one marker.
    if (someParts.size() % 2 == 0) {
        odbclib::raiseError("CHKSQL", "checkParams",
                            Kov::String("Illegal parameter syntax in sql statement") +
                                (aSql ? aSql : ""));
    }
}

}  // namespace

Kov::String SQLStatement::checkParams(const char* aSql) {
    const std::vector<Kov::String> parts = odbclib::splitAtMarkers(aSql);
    // The count is stored before the delimiter check, so a text that raises "CHKSQL" still leaves
    // parts.size()/2 as the count.
    myData->parameterCount = static_cast<int>(parts.size() / 2);
    requirePairedDelimiters(parts, aSql);
    Kov::String text;
    // Keeps the even-indexed plain-text parts and puts a "?" between neighbours but not after the
    // last, so three parts become "a ? b".
    for (size_t i = 0; i < parts.size(); i += 2) {
        text += parts[i];
        if (i + 1 < parts.size()) {
            text += "?";
        }
    }
    return text;
}

void SQLStatement::bindParameters(const char* aSql) {
    const std::vector<Kov::String> parts = odbclib::splitAtMarkers(aSql);
    requirePairedDelimiters(parts, aSql);
    std::vector<std::unique_ptr<SQLLEN>>& cells = myData->indicators;
    // Marker number n reads its word at index 2n-1; with five parts, markers 1 and 2 read parts 1
    // and 3.
    for (size_t number = 1; 2 * number - 1 < parts.size(); ++number) {
        const Kov::String& word = parts[2 * number - 1];
        MarkerBinding binding;
        if (!dialect().bindingFor(word, binding)) {
            odbclib::raiseError("UNKNTYPE", "SQLConnection::bindParameters",
                                Kov::String("Unknown type: ") + word + " is SQL command");
        }
        // Cells are reused by later binds and only ever grow. The unique_ptr keeps each cell's
        // address fixed when the vector grows, since the driver keeps the pointer passed to
        // bindParameter.
        if (cells.size() < number) {
            cells.push_back(std::make_unique<SQLLEN>());
        }
        SQLLEN* cell = cells[number - 1].get();
        *cell = SQL_DATA_AT_EXEC;
        // The token that SQLParamData gives back is the marker's number.
        const auto token = reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(number));
        SQLCheck(this).verify(api().bindParameter(
            myData->handle, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, binding.cType,
            binding.sqlType, binding.columnSize, 0, token, 0, cell));
    }
}

void SQLStatement::execute(const char* aSql) {
    if (dialect().sendsDirectTextAsItStands()) {
        executeAsItStands(aSql);
        return;
    }
    const Kov::String text = checkParams(aSql);
    forgetQueuedValues();
    myData->executionPending = false;
    bindParameters(aSql);
    // A text without markers runs at once. One with markers waits in pendingText, so that every
    // set() can fill its cell before sendParameters runs it.
    if (myData->parameterCount == 0) {
        SQLCheck(this).verify(api().execDirect(myData->handle, sqlText(text), SQL_NTS));
    } else {
        myData->pendingText = text;
        myData->executionPending = true;
    }
    // Resets the position so that the first set() goes to marker 1.
    myData->position = 0;
}

void SQLStatement::executeAsItStands(const char* aSql) {
    forgetQueuedValues();
    myData->executionPending = false;
    // With no markers counted, any set() after this is refused as "PARAMS".
    myData->parameterCount = 0;
    const Kov::String text(aSql ? aSql : "");
    SQLCheck(this).verify(api().execDirect(myData->handle, sqlText(text), SQL_NTS));
    myData->position = 0;
}

void SQLStatement::prepare(const char* aSql) {
    // checkParams raises "CHKSQL" before anything reaches the driver.
    const Kov::String text = checkParams(aSql);
    forgetQueuedValues();
    myData->executionPending = false;
    SQLCheck(this).verify(api().prepare(myData->handle, sqlText(text), SQL_NTS));
    bindParameters(aSql);
    myData->position = 0;
}

void SQLStatement::execute() {
    // Checked first, so the driver is never left asking for a value that was not queued. verify
    // hands back SQL_NEED_DATA, which starts the exchange.
    requireEveryValue("SQLStatement::execute");
    try {
        if (SQLCheck(this).verify(api().execute(myData->handle)) == SQL_NEED_DATA) {
            putData();
        }
    } catch (...) {
        // The queue is emptied on both paths, so the next use starts with no stale values.
        forgetQueuedValues();
        throw;
    }
    forgetQueuedValues();
    myData->position = 0;
}

void SQLStatement::sendParameters() {
    try {
        if (myData->executionPending) {
            executePendingText();
        } else if (!myData->values.empty()) {
            putData();
        }
    } catch (...) {
        forgetQueuedValues();
        throw;
    }
    forgetQueuedValues();
}

void SQLStatement::executePendingText() {
    requireEveryValue("SQLStatement::sendParameters");
    // The flag and text are cleared before the run, so a failing run is not repeated by the next
    // sendParameters.
    myData->executionPending = false;
    const Kov::String text = myData->pendingText;
    myData->pendingText = "";
    if (SQLCheck(this).verify(api().execDirect(myData->handle, sqlText(text), SQL_NTS)) ==
        SQL_NEED_DATA) {
        putData();
    }
}

void SQLStatement::putData() {
    SQLPOINTER token = nullptr;
    SQLRETURN code;
    // Each SQL_NEED_DATA comes with the token bound in bindParameters, the marker's number: token
    // 2 answers with values[1].
    while ((code = api().paramData(myData->handle, &token)) == SQL_NEED_DATA) {
        const auto number = reinterpret_cast<std::intptr_t>(token);
        // Refuses a token outside 1 to the number of queued values.
        if (number < 1 || number > static_cast<std::intptr_t>(myData->values.size())) {
            odbclib::raiseError("PARAMS", "SQLStatement::putData",
                                "The driver asked for a parameter that has no value");
        }
        SQLValueBase& value = *myData->values[number - 1];
        // One SQLPutData per value. The length is the one queued, SQL_NULL_DATA for a text sent as
        // NULL.
        SQLCheck(this).verify(api().putData(myData->handle, value.getData(), value.getLength()));
    }
    // The last answer is the result of the statement itself.
    SQLCheck(this).verify(code);
}

void SQLStatement::forgetQueuedValues() {
    myData->values.clear();
}

void SQLStatement::requireEveryValue(const char* aContext) const {
    const int queued = static_cast<int>(myData->values.size());
    // With three markers and two values: "2 of the statement's 3 parameters have a value".
    if (queued != myData->parameterCount) {
        Kov::String message;
        message.assignFormat("%d of the statement's %d parameters have a value", queued,
                             myData->parameterCount);
        odbclib::raiseError("PARAMS", aContext, message);
    }
}

void SQLStatement::advanceToNextMarker() {
    // The position is shared with column reads, and fetch resets it. With two markers, a third
    // set() lands here.
    if (myData->position >= myData->parameterCount) {
        Kov::String message;
        message.assignFormat("A value beyond the statement's %d parameters",
                             myData->parameterCount);
        odbclib::raiseError("PARAMS", "SQLStatement::set", message);
    }
    // After the increment, the position is the 1-based number of the marker this value belongs to.
    ++myData->position;
}

namespace {

// Queues a value of fixed size for the marker at the statement's position.
template <class T>
void queueValue(StmtData& aData, const T& aValue, SQLLEN aLength) {
    // Values are pushed in marker order, so the value for marker n sits at index n-1, as putData
    // expects.
    aData.values.push_back(std::make_unique<SQLValue<T>>(aValue, aLength));
}

// Also tells the driver the value's length through the marker's cell, for
// drivers that size the value when the statement runs.
template <class T>
void queueSizedValue(StmtData& aData, const T& aValue, SQLLEN aLength, SQLLEN aSize) {
    queueValue(aData, aValue, aLength);
    // The cell of the marker just advanced to. Without a bound cell the length is not written.
    const size_t cell = static_cast<size_t>(aData.position - 1);
    if (cell < aData.indicators.size()) {
        *aData.indicators[cell] = SQL_LEN_DATA_AT_EXEC(aSize);
    }
}

}  // namespace

void SQLStatement::set(int aValue) {
    advanceToNextMarker();
    // Sent as a 32-bit SQLINTEGER, so long values are narrowed here.
    queueValue<SQLINTEGER>(*myData, aValue, sizeof(SQLINTEGER));
}

void SQLStatement::set(const Kov::Timestamp& aValue) {
    advanceToNextMarker();
    TIMESTAMP_STRUCT stamp;
    stamp.year = static_cast<SQLSMALLINT>(aValue.getYear());
    stamp.month = static_cast<SQLUSMALLINT>(aValue.getMonth());
    stamp.day = static_cast<SQLUSMALLINT>(aValue.getDate());
    stamp.hour = static_cast<SQLUSMALLINT>(aValue.getHour());
    stamp.minute = static_cast<SQLUSMALLINT>(aValue.getMinute());
    stamp.second = static_cast<SQLUSMALLINT>(aValue.getSecond());
    // Sub-second parts are always sent as zero.
    stamp.fraction = 0;
    queueValue(*myData, stamp, sizeof(TIMESTAMP_STRUCT));
}

void SQLStatement::set(bool aValue) {
    advanceToNextMarker();
    // A bool goes as one byte, 1 or 0.
    queueValue<SQLCHAR>(*myData, aValue ? 1 : 0, 1);
}

void SQLStatement::set(float aValue) {
    advanceToNextMarker();
    queueValue(*myData, aValue, sizeof(float));
}

void SQLStatement::set(double aValue) {
    advanceToNextMarker();
    queueValue(*myData, aValue, sizeof(double));
}

void SQLStatement::set(unsigned int aValue) {
    advanceToNextMarker();
    queueValue<SQLUINTEGER>(*myData, aValue, sizeof(SQLUINTEGER));
}

void SQLStatement::set(const Kov::String& aValue) {
    advanceToNextMarker();
    const SQLLEN size = aValue.size();
    // Under the SQL Server dialect, "" queues SQL_NULL_DATA with a cell length of 0, while "abc"
    // queues length 3.
    const bool sendNull = size == 0 && dialect().sendsEmptyTextAsNull();
    queueSizedValue(*myData, aValue, sendNull ? SQL_NULL_DATA : size, size);
}

void SQLStatement::set(const char* aValue) {
    set(Kov::String(aValue ? aValue : ""));
}

void SQLStatement::set(const Kov::Blob& aValue) {
    advanceToNextMarker();
    const SQLLEN size = aValue.size();
    // An empty Blob is never turned into NULL; it is sent as zero bytes.
    queueSizedValue(*myData, aValue, size, size);
}
