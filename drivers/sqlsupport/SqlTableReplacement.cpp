// SqlTableReplacement.cpp: the steps of a replacement, its undoing, the
// settling of an interrupted one and the texts of its failures.
#include <drivers/sqlsupport/SqlTableReplacement.h>

#include <drivers/sqlsupport/SqlValueLoss.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Model.h>
#include <db/StoreNames.h>

namespace Kov {

namespace {

// One replacement: its steps, each named for the text of its failure, and
// what it did so far, so that a store that commits its schema changes can
// undo it.
class Replacement {
public:
    Replacement(SqlTableStore& aStore, const SqlTableLayout& aLayout)
        : myStore(aStore),
          myLayout(aLayout),
          myTable(aLayout.table),
          myFresh(StoreNames::newTable(aLayout.table)),
          myOld(StoreNames::oldTable(aLayout.table)),
          myRenames(aStore.renameTable(myTable, myFresh).size() > 0),
          myCopy(myRenames ? myOld : myFresh) {}

    void run() {
        std::vector<SqlStoredColumn> stored;
        String refusal;
        Source source = Source::None;
        try {
            source = settle();
            if (source == Source::Refused) {
                refusal = myRefusal;
            } else if (source == Source::None) {
                begin("making " + myTable);
                change(myLayout.createTable);
                makeIndices();
                return;
            } else {
                const String& from = source == Source::Table ? myTable : myFresh;
                begin("reading the columns of " + from);
                stored = myStore.storedColumns(from);
                if (!myLayout.valuesChecked) {
                    begin("checking the values of " + from);
                    SqlTableLayout checked = myLayout;
                    checked.table = from;
                    refusal = sqlLossRefusal(myStore, checked, stored);
                }
            }
        } catch (...) {
            fail();
        }
        if (refusal.size() > 0) myStore.refuse(refusal);
        try {
            if (source == Source::LeftOver) {
                takeLeftOver(stored);
            } else if (myRenames) {
                copyAside(stored);
                swapIn();
            } else {
                copyAside(stored);
                copyBack();
            }
        } catch (...) {
            fail();
        }
    }

private:
    // Where the rows come from: no table, the table, or a <t>_kovn that an
    // interrupted replacement left holding the only rows; or nowhere the
    // records explain (myRefusal says why).
    enum class Source { None, Table, LeftOver, Refused };

    void begin(const String& aStep) { myStep = aStep; }

    // Before any change: the upgrade recorded as under way (R1).
    void beforeFirstChange() {
        if (myChanging) return;
        const String step = myStep;
        myStore.beforeChange(myLayout.model, myStep);
        myChanging = true;
        myStep = step;
    }

    // Runs a text that changes the schema.
    void change(const String& aText) {
        beforeFirstChange();
        myStore.run(aText);
    }

    // Records the rows of the table as aside in the copy, or forgets that
    // (R2).
    void recordRowsAside(bool anAside) {
        beforeFirstChange();
        myStore.setRowsAside(myLayout.model, myTable, anAside);
        myAsideRecorded = anAside;
    }

    // Ends the replacement while its failure is being handled: a store
    // that commits its schema changes undoes what this replacement did;
    // the text names the step, the store's failure, and the undoing.
    [[noreturn]] void fail() {
        const String cause = myStore.failureText();
        String text = myLayout.refusalHead + ": " + myStep + " failed: " + cause;
        if (!myStore.rollsBackSchemaChanges() && (myNewMade || myOldAside)) {
            const String undoFailure = undo();
            if (undoFailure.size() == 0) {
                text += "; " + myTable + " is as it was";
            } else {
                text += "; putting " + myTable + " back failed too: " + undoFailure +
                        "; the next upgrade puts it back";
            }
        }
        myStore.refuse(text);
        // refuse() throws; the compiler cannot tell through the virtual call.
        throw;
    }

    // Settles what an interrupted replacement left, from the store's
    // records (see the header).
    Source settle() {
        const bool table = isThere(myTable);
        const bool copy = isThere(myCopy);
        // A new table that a renaming store never renamed in is a copy that
        // never got in, whatever the records say.
        const bool unused = myRenames && isThere(myFresh);
        begin("reading the record of an upgrade of " + myTable);
        if (myStore.rowsAside(myTable)) {
            myAsideRecorded = true;
            if (copy) return takeCopy(table, unused);
            if (!table) {
                myRefusal = myLayout.refusalHead + ": the store records the rows of " +
                            myTable + " as held by " + myCopy +
                            ", but neither table is there; nothing is made in their place: " +
                            tableGoneAdvice();
                return Source::Refused;
            }
            begin("clearing the record of an upgrade of " + myTable + ", which has ended");
            recordRowsAside(false);
        }
        if (!table && (copy || unused)) {
            const String lone = copy ? myCopy : myFresh;
            myRefusal = myLayout.refusalHead + ": " + lone + " is there without " + myTable +
                        ", and the store records no upgrade that left it; it is left as it is: " +
                        loneCopyAdvice(lone);
            return Source::Refused;
        }
        for (const String& leftOver : {copy ? myCopy : String(), unused ? myFresh : String()}) {
            if (leftOver.size() == 0) continue;
            begin("dropping " + leftOver + ", which an interrupted upgrade left beside " + myTable);
            change(dropTable(leftOver));
        }
        return table ? Source::Table : Source::None;
    }

    // What to do where the records name rows aside in a copy that is gone
    // with the table: the table is made again, and the record of the rows
    // aside then goes as the record of a step that ended.
    String tableGoneAdvice() const {
        return "restore " + myTable + " from a backup taken before the upgrade, or, to go on "
               "without its rows, make it anew empty (" + myLayout.createTable +
               "); then open the store again with this program, which upgrades it";
    }

    // What to do with a copy that no record explains: it becomes the table,
    // or goes.
    String loneCopyAdvice(const String& aLone) const {
        const String rename = myStore.renameTable(aLone, myTable);
        const String keep = rename.size() > 0
                                ? rename
                                : "SELECT * INTO " + myStore.written(myTable) + " FROM " +
                                      myStore.written(aLone) + ", then " + dropTable(aLone);
        return "if it holds the rows of " + myTable + ", make it " + myTable + " (" + keep +
               "); if not, drop it (" + dropTable(aLone) +
               "); then open the store again with this program, which upgrades " + myTable;
    }

    // The copy that the records name holds the rows: the old table aside
    // comes back, or the rows come from a new table left.
    Source takeCopy(bool aTable, bool anUnused) {
        if (!myRenames) {
            if (aTable) {
                begin("dropping " + myTable + ", which an interrupted upgrade made anew "
                      "without all the rows of " + myCopy);
                change(dropTable(myTable));
            }
            return Source::LeftOver;
        }
        begin("putting " + myCopy + ", which an interrupted upgrade left, back as " + myTable);
        if (aTable) change(dropTable(myTable));
        if (anUnused) change(dropTable(myFresh));
        change(myStore.renameTable(myCopy, myTable));
        renameIndices(myTable, false);
        recordRowsAside(false);
        return Source::Table;
    }

    // Whether a table of the name is there.  A probe that fails for
    // another reason than the table's absence fails the step: nothing is
    // dropped or made on a guess.
    bool isThere(const String& aTable) {
        begin("finding out whether " + aTable + " is there");
        return myStore.exists(aTable);
    }

    // The new table beside the old one, with the rows.
    void copyAside(const std::vector<SqlStoredColumn>& someStored) {
        begin("making " + myFresh);
        const String head = "CREATE TABLE " + myStore.written(myTable) + "(";
        change("CREATE TABLE " + myStore.written(myFresh) + "(" +
               myLayout.createTable.after(head));
        myNewMade = true;
        if (!sqlRowsCopyable(myLayout.columns, someStored)) return;
        begin("copying the rows of " + myTable + " into " + myFresh);
        change(sqlCopyStatement(myTable, myFresh, myLayout.columns, someStored,
                                myStore.reservedWords()));
        myRowsCopied = true;
    }

    // Renames the complete new table into the old one's place.
    void swapIn() {
        begin("recording that the rows of " + myTable + " are aside in " + myOld);
        recordRowsAside(true);
        begin("putting " + myTable + " aside as " + myOld);
        change(myStore.renameTable(myTable, myOld));
        myOldAside = true;
        renameIndices(myOld, true);
        begin("renaming " + myFresh + " to " + myTable);
        change(myStore.renameTable(myFresh, myTable));
        myNewNamed = true;
        makeIndices();
        begin("dropping " + myOld);
        change(dropTable(myOld));
        myOldAside = false;
        myNewNamed = false;
        myNewMade = false;
        begin("clearing the record that the rows of " + myTable + " are aside");
        recordRowsAside(false);
    }

    // Makes the old table anew and copies the rows back (a store that
    // cannot rename tables).
    void copyBack() {
        begin("recording that the rows of " + myTable + " are aside in " + myFresh);
        recordRowsAside(true);
        begin("dropping the old " + myTable);
        change(dropTable(myTable));
        fillFromFresh(sameColumns(), myRowsCopied);
    }

    // The new table from the rows of a left-over <t>_kovn (a store that
    // cannot rename tables).
    void takeLeftOver(const std::vector<SqlStoredColumn>& someStored) {
        fillFromFresh(someStored, sqlRowsCopyable(myLayout.columns, someStored));
    }

    // Makes the table and its indices, with the rows of <t>_kovn (whose
    // columns someFresh describes) when aWithRows, drops <t>_kovn and
    // forgets that the rows were aside.
    void fillFromFresh(const std::vector<SqlStoredColumn>& someFresh, bool aWithRows) {
        begin("making " + myTable + " anew");
        change(myLayout.createTable);
        if (aWithRows) {
            begin("copying the rows of " + myFresh + " into " + myTable);
            change(sqlCopyStatement(myFresh, myTable, myLayout.columns, someFresh,
                                    myStore.reservedWords()));
        }
        makeIndices();
        begin("dropping " + myFresh);
        change(dropTable(myFresh));
        begin("clearing the record that the rows of " + myTable + " are aside");
        recordRowsAside(false);
    }

    std::vector<SqlStoredColumn> sameColumns() const {
        std::vector<SqlStoredColumn> same;
        for (const SqlNewColumn& column : myLayout.columns) {
            same.push_back({column.name, column.type});
        }
        return same;
    }

    void makeIndices() {
        begin("making the indices of " + myTable);
        for (const String& index : myLayout.indices) change(index);
    }

    // Renames the indices of aTable whose names are the schema's aside, or
    // back.
    void renameIndices(const String& aTable, bool anAside) {
        for (const String& index : myStore.indicesOf(aTable)) {
            if (StoreNames::isAsideIndex(index) == anAside) continue;
            const String name =
                anAside ? StoreNames::asideIndex(index) : StoreNames::indexFromAside(index);
            change(myStore.renameIndex(index, name));
        }
    }

    // Undoes this replacement in a store that commits its schema changes:
    // the new table goes, the old one and its indices take their names
    // back, and the record that the rows were aside goes.  Answers the
    // failure's text when the store refuses (the record stays, and the
    // next replacement settles what is left), empty when it is undone.
    String undo() {
        try {
            if (myNewNamed) {
                change(dropTable(myTable));
            } else if (myNewMade) {
                change(dropTable(myFresh));
            }
            if (myOldAside) {
                change(myStore.renameTable(myOld, myTable));
                renameIndices(myTable, false);
            }
            if (myAsideRecorded) recordRowsAside(false);
            return String();
        } catch (...) {
            return myStore.failureText();
        }
    }

    String dropTable(const String& aTable) const { return "DROP TABLE " + myStore.written(aTable); }

    SqlTableStore& myStore;
    const SqlTableLayout& myLayout;
    const String myTable;
    const String myFresh;
    const String myOld;
    const bool myRenames;
    // The copy that holds the rows while they are aside: <t>_kovo where
    // the store renames tables, <t>_kovn where it does not.
    const String myCopy;
    String myStep;
    String myRefusal;
    bool myNewMade = false;
    bool myOldAside = false;
    bool myNewNamed = false;
    bool myRowsCopied = false;
    bool myChanging = false;
    bool myAsideRecorded = false;
};

}  // namespace

const char* const sqlRowsAsideKind = "ROWSASIDE";

String sqlMarkStep(Model* aModel) {
    return "recording that the model " + aModel->getName() + " is being upgraded to version " +
           String(aModel->getVersion());
}

SqlTableStore::~SqlTableStore() = default;

String SqlTableStore::written(const String& aName) const { return reservedWords().written(aName); }

std::vector<String> SqlTableStore::indicesOf(const String&) { return {}; }

String SqlTableStore::renameIndex(const String&, const String&) const { return ""; }

String SqlTableStore::hasFraction(const String& aColumn) const {
    return aColumn + " <> ROUND(" + aColumn + ", 0)";
}

bool sqlCheckValues(SqlTableStore& aStore, const SqlTableLayout& aLayout) {
    if (!aStore.exists(aLayout.table)) return false;
    sqlRefuseLosses(aStore, aLayout, aStore.storedColumns(aLayout.table));
    return true;
}

void sqlReplaceTable(SqlTableStore& aStore, const SqlTableLayout& aLayout) {
    Replacement(aStore, aLayout).run();
}

String sqlClassHead(Class* aClass) {
    return "the class " + aClass->getName() + " can not be upgraded to version " +
           String(aClass->getVersion());
}

String sqlViewHead(Class* aClass) {
    return "the view " + StoreNames::view(aClass->getName()) + " of the class " +
           aClass->getName() + " can not be made";
}

String sqlAssociationHead(Association* anAssociation) {
    return "the association " + anAssociation->getName() + " can not be upgraded";
}

}  // namespace Kov
