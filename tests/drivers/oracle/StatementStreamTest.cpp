// The statement streams over the scripted backend: when statements run,
// how values are checked and converted, how queries move through their
// rows, LOB pieces, and what a failure leaves behind.
#include "ScriptedBackend.h"

#include <drivers/oracle/LobStream.h>
#include <drivers/oracle/StatementStream.h>
#include <drivers/oracle/StreamConnection.h>

#include <gtest/gtest.h>

#include <functional>

namespace oratest {
namespace {

// Each test gets a fresh scripted backend and one connection already logged on, whose runs, events
// and open statements the tests inspect.
class StreamTest : public ::testing::Test {
protected:
    StreamTest() : connection(backend) { connection.logOn("scott/tiger@orcl"); }

    // The StreamError code aBody raises, or 0.
    static int codeOf(const std::function<void()>& aBody) {
        // Only StreamError is caught; any other exception passes through and fails the test, and a
        // body that throws nothing reports 0.
        try {
            aBody();
        } catch (const StreamError& error) {
            return error.getCode();
        }
        return 0;
    }

    ScriptedBackend backend;
    StreamConnection connection;
};

TEST_F(StreamTest, ConnectTextsSplitIntoUserPasswordAndDatabase) {
    struct Case {
        const char* text;
        const char* logon;
    } cases[] = {
        {"scott/tiger", "scott@"},
        {"scott/tiger@orcl", "scott@orcl"},
        {"scott/ti@ger@orcl", "scott@orcl"},
        {"a/b/c", "a@"},
    };
    // Each logon is read from the backend's last event, after the first space from the seventh
    // character on; an '@' in the password does not end it, since "ti@ger@orcl" still gives
    // database orcl, and "a/b/c" gives user a with no database.
    for (const Case& each : cases) {
        StreamConnection other(backend);
        other.logOn(each.text);
        EXPECT_EQ(backend.events.back().substr(backend.events.back().find(' ', 6) + 1), each.logon)
            << each.text;
    }
    StreamConnection other(backend);
    // A text without '/' is refused; each part may hold at most 255 characters, so 256 in any one
    // part is refused and 255 in all three is accepted.
    EXPECT_EQ(codeOf([&] { other.logOn("scott"); }), kStreamConnectValues);
    EXPECT_EQ(codeOf([&] { other.logOn(std::string(256, 'u'), "p", ""); }), kStreamConnectValues);
    EXPECT_EQ(codeOf([&] { other.logOn("u", std::string(256, 'p'), ""); }), kStreamConnectValues);
    EXPECT_EQ(codeOf([&] { other.logOn("u", "p", std::string(256, 'd')); }), kStreamConnectValues);
    EXPECT_EQ(codeOf([&] { other.logOn(std::string(255, 'u'), std::string(255, 'p'), std::string(255, 'd')); }), 0);
    EXPECT_EQ(backend.initialised, 1) << "the client is made ready once";
}

TEST_F(StreamTest, AStatementRunsWhenItsLastInputIsWrittenOrAtOnceWithoutInputs) {
    // With two inputs nothing runs until the second is written; the values then reach the backend
    // as text, the string quoted.
    StatementStream call(1, "BEGIN p(:a<int,in>, :b<char[4],in>); END;", connection);
    EXPECT_TRUE(backend.runs.empty());
    call << 7;
    EXPECT_TRUE(backend.runs.empty());
    call << std::string("abc");
    ASSERT_EQ(backend.runs.size(), 1u);
    EXPECT_EQ(backend.runs[0].values, (std::vector<std::string>{"7", "'abc'"}));
    // A further complete row runs the statement again, "" filling the char[4].
    call << -1 << "";
    EXPECT_EQ(backend.runs.size(), 2u);

    // With no placeholders the statement runs in its constructor; flush and rewind together add
    // one more run, making four.
    StatementStream plain(1, "BEGIN x_pkg.add(a_p => 1,b_p => 2); END;", connection);
    EXPECT_EQ(backend.runs.size(), 3u);
    plain.flush();
    plain.rewind();
    EXPECT_EQ(backend.runs.size(), 4u);
}

TEST_F(StreamTest, ValuesAreCheckedAgainstTheirDeclarations) {
    struct Case {
        const char* declaration;
        std::function<void(StatementStream&)> write;
        int code;
    } cases[] = {
        {"char[41]", [](StatementStream& s) { s << std::string(40, 'x'); }, 0},
        {"char[41]", [](StatementStream& s) { s << std::string(41, 'x'); }, kStreamTextTooLarge},
        {"unsigned", [](StatementStream& s) { s << 4294967295UL; }, 0},
        {"unsigned", [](StatementStream& s) { s << 4294967296UL; }, kStreamValueOutOfRange},
        {"unsigned", [](StatementStream& s) { s << -1; }, kStreamValueOutOfRange},
        {"int", [](StatementStream& s) { s << 2147483648L; }, kStreamValueOutOfRange},
        {"int", [](StatementStream& s) { s << -2147483647L - 1; }, 0},
        {"short", [](StatementStream& s) { s << 32768; }, kStreamValueOutOfRange},
        {"short", [](StatementStream& s) { s << static_cast<short>(-32768); }, 0},
        {"long", [](StatementStream& s) { s << -9223372036854775807L - 1; }, 0},
        {"long", [](StatementStream& s) { s << 9223372036854775808UL; }, kStreamValueOutOfRange},
        {"double", [](StatementStream& s) { s << 3; }, 0},
        {"int", [](StatementStream& s) { s << 1.5; }, kStreamIncompatibleType},
        {"int", [](StatementStream& s) { s << "1"; }, kStreamIncompatibleType},
        {"char[5]", [](StatementStream& s) { s << 1; }, kStreamIncompatibleType},
        {"clob", [](StatementStream& s) { s << "text"; }, kStreamIncompatibleType},
    };
    // Each declaration gets its own stream and one written value; the cases mark the edges:
    // char[41] holds 40 characters, unsigned 0 to 4294967295, short and int their signed limits,
    // long its full range.
    for (const Case& each : cases) {
        StatementStream stream(1, std::string("BEGIN p(:v<") + each.declaration + ",in>); END;",
                               connection);
        EXPECT_EQ(codeOf([&] { each.write(stream); }), each.code) << each.declaration;
    }
    StatementStream stream(1, "BEGIN p(:v<int,in>); END;", connection);
    stream << 1;
    EXPECT_EQ(codeOf([&] { stream << 1 << 2; }), 0) << "a second row";
    // A statement without placeholders takes no input at all.
    StatementStream none(1, "BEGIN p; END;", connection);
    EXPECT_EQ(codeOf([&] { none << 1; }), kStreamRowMismatch);
}

TEST_F(StreamTest, AHalfWrittenRowIsRefusedByFlushAndDroppedByClose) {
    StatementStream stream(1, "BEGIN p(:a<int,in>, :b<int,in>); END;", connection);
    stream << 1;
    // flush with one of two inputs written is refused; close then drops the half row unrun and
    // frees the statement, and later writes report not open.
    EXPECT_EQ(codeOf([&] { stream.flush(); }), kStreamRowMismatch);
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_TRUE(backend.runs.empty());
    EXPECT_EQ(backend.openStatements, 0);
    EXPECT_EQ(codeOf([&] { stream << 1; }), kStreamNotOpen);
}

TEST_F(StreamTest, OutputsAreReadInOrderAndConverted) {
    // Five scripted outputs, in the order of the five out placeholders.
    backend.outputs("p(", {integerValue(42), nullValue(), textValue("abc"), realValue(2.5),
                           integerValue(-3)});
    StatementStream call(1,
                         "BEGIN p(:a<unsigned,out>, :b<int,out>, :c<char[10],out>, "
                         ":d<double,out>, :e<long,out>, :i<int,in>); END;",
                         connection);
    // The single in value completes the row, so the call runs here and its outputs become
    // readable.
    call << 0;
    unsigned long a = 0;
    int b = 5;
    std::string c;
    double d = 0;
    long e = 0;
    call >> a;
    EXPECT_FALSE(call.isNull());
    // The null output sets isNull and leaves b at 0, not its earlier 5.
    call >> b;
    EXPECT_TRUE(call.isNull());
    call >> c >> d;
    // eof turns true only after the last output is read, and a read after that is refused.
    EXPECT_FALSE(call.eof());
    call >> e;
    EXPECT_TRUE(call.eof());
    EXPECT_EQ(a, 42u);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, "abc");
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(e, -3);
    EXPECT_EQ(codeOf([&] { call >> e; }), kStreamNoMoreValues);
}

// A real converts to an integer only when whole, 7.0 reading as 7 and 2.5 refused; text never
// reads as a number, nor a LOB as text.
TEST_F(StreamTest, ReadsRefuseValuesTheirTypeCannotHold) {
    struct Case {
        StreamValue value;
        std::function<void(StatementStream&)> read;
        int code;
    } cases[] = {
        {integerValue(-1), [](StatementStream& s) { unsigned v; s >> v; }, kStreamValueOutOfRange},
        {integerValue(70000), [](StatementStream& s) { short v; s >> v; }, kStreamValueOutOfRange},
        {realValue(2.5), [](StatementStream& s) { int v; s >> v; }, kStreamValueOutOfRange},
        {realValue(7.0), [](StatementStream& s) { int v; s >> v; }, 0},
        {textValue("7"), [](StatementStream& s) { int v; s >> v; }, kStreamIncompatibleType},
        {integerValue(7), [](StatementStream& s) { LobStream v; s >> v; }, kStreamIncompatibleType},
        {lobValue("x"), [](StatementStream& s) { std::string v; s >> v; }, kStreamIncompatibleType},
    };
    for (Case& each : cases) {
        // Each case has its own backend and session, so one case's scripted rows cannot answer
        // another.
        ScriptedBackend own;
        StreamConnection session(own);
        session.logOn("u/p");
        own.rows("select", {{each.value}});
        StatementStream query(1, "select v from t", session);
        EXPECT_EQ(codeOf([&] { each.read(query); }), each.code);
    }
}

TEST_F(StreamTest, AQueryFetchesInGroupsAndMovesOnOnlyWhenAskedFor) {
    // Seven rows fetched three at a time come in groups of 3, 3 and 1.
    std::vector<StreamRow> rows;
    for (int i = 0; i < 7; ++i) rows.push_back({integerValue(i), lobValue("lob " + std::to_string(i))});
    backend.rows("from t", rows);
    StatementStream query(3, "select id, body from t", connection);
    int seen = 0;
    // eof must be true right after the seventh row is read, not only on a further read, or the
    // loop would read past the end.
    while (!query.eof()) {
        int id = -1;
        LobStream body;
        query >> id >> body;
        // The row's LOB is read after its last column, also at the end of
        // each group of three.
        std::string text;
        char piece[2];
        while (!body.eof()) text.append(piece, body.read(piece, sizeof(piece)));
        EXPECT_EQ(id, seen);
        EXPECT_EQ(text, "lob " + std::to_string(seen));
        ++seen;
    }
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(query.eof());

    backend.rows("from empty", {});
    // An empty result is at eof as soon as the query opens.
    StatementStream none(3, "select id from empty", connection);
    EXPECT_TRUE(none.eof());
}

TEST_F(StreamTest, LobsAreWrittenInPiecesAddingUpToTheAnnouncedLength) {
    StatementStream call(1, "BEGIN p(:c<clob,in>, :k<int,in>); END;", connection);
    LobStream lob;
    // The LOB is bound with the row; the run happens at the int, and only then can its pieces be
    // written.
    call << lob;
    EXPECT_TRUE(backend.runs.empty()) << "the LOB waits for the row";
    call << 1;
    ASSERT_EQ(backend.lobs.size(), 1u);
    // With 12 bytes announced, 6 then 7 would exceed them and is refused without being kept, so 6
    // more complete the value.
    lob.setLength(12);
    lob.write("hello ", 6);
    EXPECT_EQ(codeOf([&] { lob.write("world!!", 7); }), kStreamLobLength);
    lob.write("world!", 6);
    lob.close();
    EXPECT_EQ(backend.lobs[0]->content, "hello world!");
    EXPECT_EQ(backend.lobs[0]->pieces, (std::vector<std::size_t>{6, 6}));
    EXPECT_TRUE(backend.lobs[0]->lastSeen);

    LobStream shortOne;
    call << shortOne << 2;
    shortOne.setLength(5);
    shortOne.write("abc", 3);
    // Closing after 3 of 5 announced bytes is refused.
    EXPECT_EQ(codeOf([&] { shortOne.close(); }), kStreamLobLength);

    LobStream empty;
    call << empty << 3;
    empty.setLength(0);
    empty.write("", 0);
    empty.close();
    EXPECT_TRUE(backend.lobs[2]->pieces.empty()) << "an empty value writes no piece";
}

TEST_F(StreamTest, ALobDestroyedBeforeItsRowRunsIsForgotten) {
    StatementStream call(1, "BEGIN p(:c<blob,in>, :k<int,in>); END;", connection);
    {
        // The LOB is destroyed before its row completes; the row still runs without it.
        LobStream lob;
        call << lob;
    }
    call << 1;
    EXPECT_EQ(backend.runs.size(), 1u);
}

TEST_F(StreamTest, AFailedRunLeavesTheStreamAndTheConnectionUsable) {
    // The first run fails with 1400, yet the stream takes the next row; the failed run is recorded
    // too, so two runs appear.
    backend.fails("p(", 1400, "ORA-01400: cannot insert NULL", 1);
    StatementStream call(1, "BEGIN p(:a<int,in>); END;", connection);
    EXPECT_EQ(codeOf([&] { call << 1; }), 1400);
    call << 2;
    EXPECT_EQ(backend.runs.size(), 2u);
    {
        backend.fails("select", 942, "ORA-00942: table or view does not exist", 1);
        // A query runs in its constructor, so the failure surfaces there and the stream is
        // destroyed without staying open.
        EXPECT_EQ(codeOf([&] { StatementStream query(1, "select a from missing", connection); }),
                  942);
    }
    EXPECT_EQ(backend.openStatements, 1) << "only the open call is left";
    // The connection still commits and runs direct texts, but a direct text with a placeholder
    // declaration is refused.
    connection.commit();
    connection.executeDirect("CREATE SEQUENCE s");
    EXPECT_EQ(codeOf([&] { connection.executeDirect("BEGIN p(:a<int,in>); END;"); }),
              kStreamBadDeclaration);
}

TEST_F(StreamTest, AutoCommitCommitsAfterEachRun) {
    StatementStream call(1, "BEGIN p(:a<int,in>); END;", connection);
    call.setAutoCommit(true);
    call << 1 << 2;
    int commits = 0;
    // Each of the two rows is followed by its own commit event.
    for (const std::string& each : backend.events) commits += each == "commit 0";
    EXPECT_EQ(commits, 2);
}

TEST_F(StreamTest, LoggingOffEndsTheSessionAndStreamsNeedOne) {
    // After logOff no session is open, so opening a stream or committing reports not open.
    connection.logOff();
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(backend.openSessions, 0);
    EXPECT_EQ(codeOf([&] { StatementStream s(1, "select 1 from dual", connection); }),
              kStreamNotOpen);
    EXPECT_EQ(codeOf([&] { connection.commit(); }), kStreamNotOpen);
}

}  // namespace
}  // namespace oratest
