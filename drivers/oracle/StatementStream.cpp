// StatementStream.cpp: opening, running and moving through results.  The
// typed writes and reads are in StatementStreamValues.cpp.
#include <drivers/oracle/LobStream.h>
#include <drivers/oracle/StatementStream.h>
#include <drivers/oracle/StreamConnection.h>
#include <drivers/oracle/StreamError.h>

namespace Kov {

// A new stream starts closed: with no statement and myEnd true, eof() answers true and every read
// or write throws kStreamNotOpen.
StatementStream::StatementStream()
    : myConnection(nullptr), myBufferRows(1), myAutoCommit(false), myLastNull(false),
      myRan(false), myQuery(false), myRowIndex(0), myColumn(0), myEnd(true), myOutputIndex(0) {}

StatementStream::StatementStream(std::size_t aBufferRows, const std::string& aText,
                                 StreamConnection& aConnection)
    : StatementStream() {
    // Delegating first gives open() initialised members to close.
    open(aBufferRows, aText, aConnection);
}

StatementStream::~StatementStream() {
    try {
        close();
    } catch (...) {
        // Closing only releases; nothing to report from a destructor.
    }
}

void StatementStream::open(std::size_t aBufferRows, const std::string& aText,
                           StreamConnection& aConnection) {
    // Closing first drops any earlier statement, its half-written row and its waiting LOBs.
    close();
    BoundText text = parseBindDeclarations(aText);
    std::unique_ptr<StreamStatement> statement =
        aConnection.session().prepare(text, aBufferRows == 0 ? 1 : aBufferRows);
    myConnection = &aConnection;
    myText = aText;
    myVariables = std::move(text.variables);
    myInputs.clear();
    // myInputs maps the nth value written to its variable; with the declarations out, in, in it
    // holds {1, 2}.
    for (std::size_t i = 0; i < myVariables.size(); ++i) {
        if (myVariables[i].input) myInputs.push_back(i);
    }
    myBufferRows = aBufferRows == 0 ? 1 : aBufferRows;
    myQuery = statement->isQuery();
    myStatement = std::move(statement);
    myRan = false;
    myEnd = true;
    // Without inputs, put() never triggers a run, so the statement runs here.
    if (myInputs.empty()) run();
}

void StatementStream::close() {
    // Each waiting LobStream loses its link back to this stream before the list is dropped.
    for (auto& pending : myPendingLobs) pending.second->myWaitingIn = nullptr;
    myPendingLobs.clear();
    myRow.clear();
    myBatch.clear();
    myOutputs.clear();
    myStatement.reset();
    myRan = false;
    myEnd = true;
}

void StatementStream::forgetLob(LobStream* aLob) {
    for (auto it = myPendingLobs.begin(); it != myPendingLobs.end(); ++it) {
        if (it->second == aLob) {
            myPendingLobs.erase(it);
            return;
        }
    }
}

void StatementStream::flush() {
    if (!isOpen()) throw StreamError(kStreamNotOpen, "The stream is not open");
    if (!myRow.empty()) {
        // Whole rows have already run in put(), so only a partly written row is left to refuse.
        throw StreamError(kStreamRowMismatch, "Flush of a row whose inputs are not all written");
    }
}

void StatementStream::rewind() {
    if (!isOpen()) throw StreamError(kStreamNotOpen, "The stream is not open");
    myRow.clear();
    myPendingLobs.clear();
    if (myInputs.empty()) run();
}

void StatementStream::run() {
    StreamRow row;
    // The row and the waiting LOBs are taken out before execution, so after a failure the stream
    // already holds an empty row, ready for a new one.
    row.swap(myRow);
    std::vector<std::pair<std::size_t, LobStream*>> lobs;
    lobs.swap(myPendingLobs);
    myBatch.clear();
    myOutputs.clear();
    myRowIndex = myColumn = myOutputIndex = 0;
    myEnd = false;
    myRan = false;
    try {
        myStatement->execute(row);
        if (!myQuery) myOutputs = myStatement->outputs();
        // Each LOB written into the row is attached to the locator the run bound to its declared
        // variable index.
        for (auto& pending : lobs) pending.second->attach(myStatement->boundLob(pending.first));
    } catch (...) {
        for (auto& pending : lobs) pending.second->myWaitingIn = nullptr;
        // After a failure myEnd is true and myRan false, so eof() answers true and reads throw
        // until the next run.
        myEnd = true;
        throw;
    }
    myRan = true;
    // myRan is set before the commit, so if the commit throws, the outputs are still readable.
    if (myAutoCommit) myConnection->commit();
}

bool StatementStream::settle() {
    if (!myRan || myEnd) return false;
    if (!myQuery) return myOutputIndex < myOutputs.size();
    // A finished row is left only here: with 3 columns, taking the third sets myColumn to 3, and
    // the next call moves to the next row.
    if (myRowIndex < myBatch.size() && myColumn >= myBatch[myRowIndex].size()) {
        ++myRowIndex;
        myColumn = 0;
    }
    if (myRowIndex >= myBatch.size()) {
        myBatch.clear();
        myRowIndex = 0;
        myColumn = 0;
        // fetch appends, which is why the batch is cleared first; 0 rows ends the result for good.
        if (myStatement->fetch(myBatch, myBufferRows) == 0) {
            myEnd = true;
            return false;
        }
    }
    return true;
}

bool StatementStream::eof() {
    if (!isOpen()) return true;
    return !settle();
}

const StreamValue& StatementStream::take(const char* aWhat) {
    if (!isOpen()) throw StreamError(kStreamNotOpen, "The stream is not open");
    if (!settle()) {
        throw StreamError(kStreamNoMoreValues,
                          std::string("Read of ") + aWhat + " past the end of the data");
    }
    const StreamValue& value =
        myQuery ? myBatch[myRowIndex][myColumn++] : myOutputs[myOutputIndex++];
    // A LOB value with no StreamLob, or with a NULL locator, also counts as null.
    myLastNull = value.kind == StreamValue::Null ||
                 (value.kind == StreamValue::Lob && (!value.lob || value.lob->isNull()));
    return value;
}

}  // namespace Kov
