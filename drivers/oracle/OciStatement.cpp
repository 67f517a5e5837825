// OciStatement.cpp: one prepared statement over OCI: variables bound by
// name into buffers of their own, a query's columns defined as arrays of
// the stream's buffer size, and the conversion of both into StreamValues.
#include <drivers/oracle/OciHandles.h>
#include <drivers/oracle/StreamError.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Kov {

using namespace oci;

namespace {

// LOB locators owned together, freed when the last user lets go.
struct LocatorSet {
    // Used by the destructor to free the locators, so it must be set before any locator is stored
    // (makeLocators sets it first).
    const OciFunctions* api = nullptr;
    std::vector<OCILobLocator*> locators;

    // Frees each non-null locator. Null entries are the slots that bindAll leaves for variables
    // that are not LOBs. The set is held by shared_ptr and passed to makeOciLob, so its locators
    // outlive any LOB value handed out from it.
    ~LocatorSet() {
        for (OCILobLocator* each : locators) {
            if (each != nullptr) api->descriptorFree(each, OCI_DTYPE_LOB);
        }
    }
};

// Allocates one LOB descriptor from the session's environment and throws StreamError with code -1
// if the client refuses.
OCILobLocator* allocateLocator(const OciSessionHandles& aSession) {
    void* locator = nullptr;
    if (aSession.api->descriptorAlloc(aSession.environment, &locator, OCI_DTYPE_LOB, 0,
                                      nullptr) != OCI_SUCCESS) {
        throw StreamError(-1, "The Oracle client could not allocate a LOB locator");
    }
    return static_cast<OCILobLocator*>(locator);
}

// If an allocation throws part-way, the set's destructor frees the locators already made and skips
// the null slots still left.
std::shared_ptr<LocatorSet> makeLocators(const OciSessionHandles& aSession, std::size_t aCount) {
    auto set = std::make_shared<LocatorSet>();
    set->api = aSession.api;
    set->locators.assign(aCount, nullptr);
    for (OCILobLocator*& each : set->locators) each = allocateLocator(aSession);
    return set;
}

// Float and Double both travel through the Bind's double member as SQLT_FLT.
bool isRealType(BindType aType) { return aType == BindType::Float || aType == BindType::Double; }

// One bound variable's own buffers; OCI is given the address of exactly one of integer, real or
// text, chosen by the variable's type. Indicator -1 marks null.
struct Bind {
    BindVariable variable;
    std::int64_t integer = 0;
    double real = 0;
    std::vector<char> text;
    sb2 indicator = -1;
};

// A defined query column: width bytes per buffered row, so data holds width × myRows bytes, with
// one indicator per row. LOB columns keep their locators in lobs instead of data.
struct Column {
    StreamValue::Kind kind = StreamValue::Text;
    ub2 externalType = SQLT_STR;
    std::size_t width = 0;
    std::vector<char> data;
    std::vector<sb2> indicators;
    std::shared_ptr<LocatorSet> lobs;
};

class OciStatement : public StreamStatement {
public:
    // myDone starts true, so fetch returns 0 until execute has run.
    OciStatement(OciSessionRef aSession, const BoundText& aText, std::size_t aBufferRows)
        : mySession(std::move(aSession)), myStatement(nullptr), myQuery(false),
          myRows(aBufferRows), myDefined(false), myDone(true) {
        void* statement = nullptr;
        if (mySession->api->handleAlloc(mySession->environment, &statement, OCI_HTYPE_STMT, 0,
                                        nullptr) != OCI_SUCCESS) {
            throw StreamError(-1, "The Oracle client could not allocate a statement");
        }
        myStatement = static_cast<OCIStmt*>(statement);
        // A constructor that throws runs no destructor, so the handle is freed here before
        // rethrowing.
        try {
            mySession->check(mySession->api->stmtPrepare(
                myStatement, mySession->error,
                reinterpret_cast<const unsigned char*>(aText.serverText.c_str()),
                static_cast<ub4>(aText.serverText.size()), OCI_NTV_SYNTAX, OCI_DEFAULT));
            ub2 type = 0;
            mySession->check(mySession->api->attrGet(myStatement, OCI_HTYPE_STMT, &type, nullptr,
                                                     OCI_ATTR_STMT_TYPE, mySession->error));
            // Only SELECT counts as a query; this decides the execute iteration count and whether
            // columns are defined.
            myQuery = type == OCI_STMT_SELECT;
            bindAll(aText.variables);
        } catch (...) {
            mySession->api->handleFree(myStatement, OCI_HTYPE_STMT);
            throw;
        }
    }

    ~OciStatement() override { mySession->api->handleFree(myStatement, OCI_HTYPE_STMT); }

    bool isQuery() const override { return myQuery; }

    // Input values are taken in order, one per input bind, skipping output-only binds. anInputs.at
    // throws if fewer values are given than there are input binds.
    void execute(const StreamRow& anInputs) override {
        mySession->requireSession();
        std::size_t next = 0;
        for (Bind& bind : myBinds) {
            if (!bind.variable.input) continue;
            const StreamValue& value = anInputs.at(next++);
            bind.indicator = value.kind == StreamValue::Null ? -1 : 0;
            // A LOB variable binds its locator rather than a value, so its indicator is never
            // marked null.
            if (bind.variable.isLob()) bind.indicator = 0;
            bind.integer = value.integer;
            // An integer input also fills the double, so a Float or Double bind given an Integer
            // value gets it converted.
            bind.real = value.kind == StreamValue::Integer ? static_cast<double>(value.integer)
                                                           : value.real;
            if (bind.variable.type == BindType::Char) {
                // Copies at most the buffer size minus one byte and truncates the rest. For
                // example, charSize 10 gives a 40-byte buffer, which holds at most 39 bytes plus
                // the terminator.
                std::size_t n = std::min(value.text.size(), bind.text.size() - 1);
                std::memcpy(bind.text.data(), value.text.data(), n);
                bind.text[n] = '\0';
            }
        }
        // The iteration count is 0 for a SELECT, whose rows come through fetch, and 1 for every
        // other statement.
        mySession->checkExecuted(mySession->api->stmtExecute(mySession->context, myStatement,
                                                     mySession->error, myQuery ? 0 : 1, 0,
                                                     nullptr, nullptr, OCI_DEFAULT));
        // Columns are described and defined only after the first execution. Later executions reuse
        // the same buffers.
        if (myQuery && !myDefined) defineColumns();
        myDone = false;
        myFetchedBefore = 0;
    }

    // Appends this batch's rows to aRows and returns their count. The batch is capped at myRows
    // because the define buffers hold only that many rows.
    std::size_t fetch(std::vector<StreamRow>& aRows, std::size_t aMaxRows) override {
        if (!myQuery || myDone) return 0;
        mySession->requireSession();
        ub4 wanted = static_cast<ub4>(std::min(aMaxRows, myRows));
        sword result = mySession->api->stmtFetch2(myStatement, mySession->error, wanted,
                                                  OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        // OCI_NO_DATA still leaves a last, possibly partial batch in the buffers, so the row count
        // is read and converted anyway.
        if (result == OCI_NO_DATA) {
            myDone = true;
        } else {
            mySession->check(result);
        }
        // The statement counts every row fetched since it ran; this call's
        // rows are the difference.
        ub4 total = 0;
        mySession->check(mySession->api->attrGet(myStatement, OCI_HTYPE_STMT, &total, nullptr,
                                                 OCI_ATTR_ROW_COUNT, mySession->error));
        // Example: the statement counted 200 rows before this call and 250 after it, so 50 rows
        // are returned, read from buffer rows 0 to 49.
        const ub4 fetched = total - myFetchedBefore;
        myFetchedBefore = total;
        for (ub4 row = 0; row < fetched; ++row) aRows.push_back(rowAt(row));
        return fetched;
    }

    // Produces one value per output bind, in bind order.
    StreamRow outputs() override {
        StreamRow values;
        for (std::size_t i = 0; i < myBinds.size(); ++i) {
            const Bind& bind = myBinds[i];
            if (!bind.variable.output) continue;
            // A null non-LOB output gives a default StreamValue; a LOB output is always returned
            // as a LOB, carrying its null flag.
            if (bind.indicator == -1 && !bind.variable.isLob()) {
                values.push_back(StreamValue());
            } else if (bind.variable.isLob()) {
                values.push_back(StreamValue::ofLob(boundLob(i)));
            } else if (bind.variable.type == BindType::Char) {
                values.push_back(StreamValue::ofText(bind.text.data()));
            } else if (isRealType(bind.variable.type)) {
                values.push_back(StreamValue::ofReal(bind.real));
            } else {
                values.push_back(StreamValue::ofInteger(bind.integer));
            }
        }
        return values;
    }

    // anIndex counts all binds, not only the output ones. The LOB shares myBoundLobs, which keeps
    // the locator alive.
    std::shared_ptr<StreamLob> boundLob(std::size_t anIndex) override {
        const Bind& bind = myBinds.at(anIndex);
        return makeOciLob(mySession, myBoundLobs, myBoundLobs->locators.at(anIndex),
                          bind.indicator == -1);
    }

private:
    // myBinds is sized once, before any bind, because OCI keeps the addresses of each Bind's
    // members and the indicator. Resizing the vector afterwards would leave OCI with stale
    // pointers. Variables of any other type bind as SQLT_INT into integer.
    void bindAll(const std::vector<BindVariable>& aVariables) {
        myBinds.resize(aVariables.size());
        myBoundLobs = makeLocators(*mySession, 0);
        // One locator slot per variable; slots stay null for variables that are not LOBs.
        myBoundLobs->locators.assign(aVariables.size(), nullptr);
        for (std::size_t i = 0; i < aVariables.size(); ++i) {
            Bind& bind = myBinds[i];
            bind.variable = aVariables[i];
            void* value = &bind.integer;
            sb4 size = sizeof(bind.integer);
            ub2 type = SQLT_INT;
            if (isRealType(bind.variable.type)) {
                value = &bind.real;
                size = sizeof(bind.real);
                type = SQLT_FLT;
            } else if (bind.variable.type == BindType::Char) {
                // Room for a multi-byte client character set on output.
                bind.text.assign(static_cast<std::size_t>(bind.variable.charSize) * 4, '\0');
                value = bind.text.data();
                size = static_cast<sb4>(bind.text.size());
                type = SQLT_STR;
            } else if (bind.variable.isLob()) {
                myBoundLobs->locators[i] = allocateLocator(*mySession);
                // A LOB is bound by the address of its locator pointer, not by the locator itself.
                value = &myBoundLobs->locators[i];
                size = sizeof(OCILobLocator*);
                type = bind.variable.type == BindType::Clob ? SQLT_CLOB : SQLT_BLOB;
            }
            std::string placeholder = ":" + bind.variable.name;
            OCIBind* handle = nullptr;
            mySession->check(mySession->api->bindByName(
                myStatement, &handle, mySession->error,
                reinterpret_cast<const unsigned char*>(placeholder.c_str()),
                static_cast<sb4>(placeholder.size()), value, size, type, &bind.indicator, nullptr,
                nullptr, 0, nullptr, OCI_DEFAULT));
        }
    }

    // Column positions are 1-based in OCI; myColumns is 0-based.
    void defineColumns() {
        ub4 count = 0;
        mySession->check(mySession->api->attrGet(myStatement, OCI_HTYPE_STMT, &count, nullptr,
                                                 OCI_ATTR_PARAM_COUNT, mySession->error));
        myColumns.resize(count);
        for (ub4 position = 1; position <= count; ++position) {
            describe(position, myColumns[position - 1]);
            define(position, myColumns[position - 1]);
        }
        myDefined = true;
    }

    // Maps the described type to a fetch type. CLOB and BLOB become LOBs. NUMBER with scale 0 and
    // positive precision becomes a 64-bit integer. Any other NUMBER, including one with precision
    // 0, becomes a double. Everything else is fetched as null-terminated text.
    void describe(ub4 aPosition, Column& aColumn) {
        void* parameter = nullptr;
        mySession->check(mySession->api->paramGet(myStatement, OCI_HTYPE_STMT, mySession->error,
                                                  &parameter, aPosition));
        ub2 type = 0;
        ub2 size = 0;
        sb2 precision = 0;
        signed char scale = 0;
        const OciFunctions& api = *mySession->api;
        api.attrGet(parameter, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, mySession->error);
        api.attrGet(parameter, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, mySession->error);
        api.attrGet(parameter, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION,
                    mySession->error);
        api.attrGet(parameter, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, mySession->error);
        api.descriptorFree(parameter, OCI_DTYPE_PARAM);
        if (type == SQLT_CLOB || type == SQLT_BLOB) {
            aColumn.kind = StreamValue::Lob;
            aColumn.externalType = type;
            aColumn.width = sizeof(OCILobLocator*);
        } else if (type == SQLT_NUM && scale == 0 && precision > 0) {
            aColumn.kind = StreamValue::Integer;
            aColumn.externalType = SQLT_INT;
            aColumn.width = sizeof(std::int64_t);
        } else if (type == SQLT_NUM) {
            aColumn.kind = StreamValue::Real;
            aColumn.externalType = SQLT_FLT;
            aColumn.width = sizeof(double);
        } else {
            aColumn.kind = StreamValue::Text;
            aColumn.externalType = SQLT_STR;
            // Example: a column of size 30 gets 30 × 4 + 1 = 121 bytes, while size 10 gives 41,
            // which is raised to the 64-byte minimum.
            aColumn.width = std::max<std::size_t>(static_cast<std::size_t>(size) * 4 + 1, 64);
        }
    }

    // The width passed here is also the stride between rows in the array. For LOB columns it is
    // the pointer size, which matches the locator array.
    void define(ub4 aPosition, Column& aColumn) {
        aColumn.indicators.assign(myRows, 0);
        void* values = nullptr;
        if (aColumn.kind == StreamValue::Lob) {
            aColumn.lobs = makeLocators(*mySession, myRows);
            values = aColumn.lobs->locators.data();
        } else {
            aColumn.data.assign(aColumn.width * myRows, '\0');
            values = aColumn.data.data();
        }
        OCIDefine* handle = nullptr;
        mySession->check(mySession->api->defineByPos(
            myStatement, &handle, mySession->error, aPosition, values,
            static_cast<sb4>(aColumn.width), aColumn.externalType, aColumn.indicators.data(),
            nullptr, nullptr, OCI_DEFAULT));
    }

    StreamRow rowAt(ub4 aRow) const {
        StreamRow row;
        for (const Column& column : myColumns) {
            if (column.indicators[aRow] == -1) {
                row.push_back(StreamValue());
                continue;
            }
            // For LOB columns this pointer is computed but not read; the value comes from the
            // column's locators.
            const char* cell = column.data.data() + aRow * column.width;
            switch (column.kind) {
                case StreamValue::Integer: {
                    std::int64_t value = 0;
                    std::memcpy(&value, cell, sizeof(value));
                    row.push_back(StreamValue::ofInteger(value));
                    break;
                }
                case StreamValue::Real: {
                    double value = 0;
                    std::memcpy(&value, cell, sizeof(value));
                    row.push_back(StreamValue::ofReal(value));
                    break;
                }
                case StreamValue::Lob:
                    row.push_back(StreamValue::ofLob(
                        makeOciLob(mySession, column.lobs, column.lobs->locators[aRow], false)));
                    break;
                // Text cells are read up to their terminator.
                default: row.push_back(StreamValue::ofText(cell)); break;
            }
        }
        return row;
    }

    OciSessionRef mySession;
    OCIStmt* myStatement;
    bool myQuery;
    // Buffer rows per column; this is both the define array size and the cap on each fetch.
    std::size_t myRows;
    bool myDefined;
    bool myDone;
    // Rows the statement had counted at the end of the previous fetch since the last execute.
    ub4 myFetchedBefore = 0;
    std::vector<Bind> myBinds;
    std::shared_ptr<LocatorSet> myBoundLobs;
    std::vector<Column> myColumns;
};

}  // namespace

std::unique_ptr<StreamStatement> makeOciStatement(const OciSessionRef& aSession,
                                                  const BoundText& aText,
                                                  std::size_t aBufferRows) {
    return std::make_unique<OciStatement>(aSession, aText, aBufferRows);
}

}  // namespace Kov
