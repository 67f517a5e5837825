// OraDriver.h: the Oracle storage driver.
//
// An OraDriver keeps a model in one Oracle schema.  It holds two sessions
// over the statement streams: the main connection, which runs every
// statement of the model's transaction without auto-commit, and the
// OraIDManager, which only draws object ids from the sequence kovobjectid.
// On open it makes sure the bookkeeping schema is there (the version table
// kovmodel with its unique index, the sequence and the package oid),
// creating whatever part of it is missing.  During an upgrade it creates
// per concrete class a table, its indices and a package <class>_pkg, per
// class with subclasses a view <class>_C, and per many-to-many association
// a link table and a package <assoc>_pkg; a table that exists already is
// replaced by one of the new layout that keeps its rows.  Objects and links
// are written through the packages, which check the versions; selections
// read the tables.
//
// Failures: an operation catches every StreamError and keeps "Ora[<code>]:
// <message>" as its error text with status 0; the driver's own refusals and
// version conflicts read "ORACLE DRIVER: ..." (one version-conflict text
// has no prefix).  Status after a failed operation: 1 the stored object
// changed or a partner is gone, 2 a refreshed object is gone (the database's
// no-data error), 3 stored links restrict a removal.
//
// The backend is the Oracle Call Interface, loaded and readied once per
// process at the first open (a machine without a client fails there, with
// a text naming the library and the loader's reason); tests pass a backend
// of their own.
//
// Thread-safety: one driver is used by one model at a time, on its thread;
// readying the client is serialised by the statement streams.
#ifndef KOV_DRIVERS_ORACLE_ORA_DRIVER_H
#define KOV_DRIVERS_ORACLE_ORA_DRIVER_H

#include <drivers/oracle/OraIDManager.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/StreamConnection.h>
#include <drivers/oracle/StreamError.h>
#include <drivers/sqlsupport/SqlRefereedDriver.h>

#include <db/DBDriver.h>
#include <db/StoreNames.h>
#include <db/String.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kov {

class Model;
class OraCreateHandler;
class SqlTableStore;
struct SqlTableLayout;

class OraDriver : public SqlRefereedDriver {
public:
    // A driver over the Oracle Call Interface.
    OraDriver();
    explicit OraDriver(StreamBackend& aBackend);
    ~OraDriver() override;

    // The session, the bookkeeping tables and the id sequence
    // (OraDriver.cpp, OraBootstrap.cpp).
    bool open(const String& aUser, const String& aPassword, const String& aDatabase,
              const String& aHost) override;
    bool close() override;
    bool commit() override;
    bool rollback() override;
    unsigned long newObjectID() override;
    // 0 when none is stored; a read that fails answers 0 with the status
    // StatusUnreadable and its error text.
    int getVersion(const String& aName, const String& aKind) override;
    // False, writing nothing, also when the stored version cannot be read.
    bool setVersion(const String& aName, const String& aKind, int aVersion) override;
    // The text and status of the last failure; setError and setRefusal
    // below set them.
    const String& getErrorMessage() override;
    int& getStatus() override;
    // Oracle's names (StoreNames.h).
    int getNamingStore() const override { return StoreNames::Oracle; }

    // The table, view and package of a class and the link table of a
    // many-to-many association (OraClassStorage.cpp).  dropClassProcedures
    // checks a class's stored values against its new layout; the first of
    // the others to change anything records the upgrade under way
    // (DBDriver::UpgradeKind); createClass records the class's version once
    // its storage is complete.  A failure names what was upgraded and the
    // step that failed.
    bool createClass(Class* aClass) override;
    bool createView(Class* aClass) override;
    bool createClassProcedures(Class* aClass) override;
    bool dropClassProcedures(Class* aClass) override;
    bool createAssociation(Association* anAssociation) override;
    // One upgrade at a time: a user lock of DBMS_LOCK that the main session
    // holds past the upgrade's commits (OraUpgradeLock.cpp).
    bool beginUpgrade(const String& aModelName, int aWaitSeconds) override;
    bool endUpgrade(const String& aModelName) override;

    // Rows and links through the packages' subprograms (OraDriverObjects.cpp).
    bool add(Instance* anInstance) override;
    bool update(Instance* anInstance) override;
    bool remove(Instance* anInstance) override;
    bool refresh(Instance* anInstance) override;
    bool lock(Instance* anInstance) override;
    // Links are SqlRefereedDriver's.
    using SqlRefereedDriver::add;
    using SqlRefereedDriver::remove;

    // Selections (OraSelection.cpp).
    SelectionDefinition* defineSelection(AssociatedClass* anAssociated) override;
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) override;

    // Runs a text on the main connection (traced first); a failure throws
    // StreamError unless anIgnoreErrors.
    void execute(const String& aText, bool anIgnoreErrors = false);
    // Whether "select 1 from <name>" runs: a table or view of that name.
    // False when the database answers that there is none (ORA-00942); any
    // other failure is thrown as StreamError, since it tells nothing of the
    // name.
    bool tableExists(const String& aName) override;
    // Status 0 and "Ora[<code>]: <message>".
    void setError(const StreamError& anError);
    // Status 0 and "ORACLE DRIVER: <message>".
    void setRefusal(const std::string& aMessage);
    StreamConnection& getConnection() { return *myConnection; }
    // Before an upgrade's first change: aModel's declared version recorded
    // as the upgrade under way (DBDriver::UpgradeKind) and committed, once
    // per upgrade; throws StreamError.  sqlMarkStep names that step for the
    // text of its failure.
    void markUpgrade(Model* aModel);
    // The rows of aTable recorded as aside in aModel's upgrade
    // (sqlRowsAsideKind), or that record deleted; committed at once, as the
    // schema change it covers is.  Throws StreamError.
    void recordRowsAside(Model* aModel, const String& aTable, bool anAside);
    // The stored version (0 without a row); throws StreamError.
    int storedVersion(const String& aName, const String& aKind);

private:
    // Runs aBody (which answers whether it succeeded), turning a stream
    // error or a refusal into the error text and false.
    template <class Body>
    bool guarded(Body aBody);
    // The stored version in aVersion (0 without a row); false, with the
    // error set, when it could not be read.
    bool readVersion(const String& aName, const String& aKind, int& aVersion);
    // Writes aVersion over anOld (0: no row yet); throws StreamError.
    void writeVersion(const String& aName, const String& aKind, int anOld, int aVersion);

    // Runs a "CREATE OR REPLACE PACKAGE [BODY]" text for aPackage; aType
    // is "PACKAGE" or "PACKAGE BODY".  Code the database stores with
    // compilation errors throws OraRefusal with the compiler's errors
    // (USER_ERRORS: "it does not compile: line 3, column 7: ..."); other
    // failures throw StreamError.
    void createPackage(const String& aText, const String& aPackage, const char* aType);
    SqlTableLayout classLayout(Class* aClass, const OraCreateHandler& aHandler) const;
    // The link table and package of a many-to-many association, once per
    // upgrade; a failure names aHead first.
    void makeLinkTable(Association* anAssociation, const String& aHead);
    void createModelTable();
    void createObjectIDSequence();
    // A query with one text value per row: whether it returns a row.
    bool hasRow(const String& aQuery);
    // remove, reserve and find: the package function's answer, 1 when the
    // row matched.
    int callWithID(Instance* anInstance, const char* aFunction, bool aWithVersion);
    bool runCall(Instance* anInstance, const String& anOperation, bool aReadResult);
    // A check of the referee under guarded(); a refusal becomes the text
    // after the driver's prefix and the status.
    bool judged(const std::function<bool(SqlRefusal&)>& aCheck) override;

    // The texts the referee runs, on the main connection
    // (SqlRefereeStore.h): the one-link columns in blocks that answer the
    // rows they changed, the link rows through the association's package,
    // an object held by its class package's find.
    void requireName(const String& aName, const char* aWhat) override {
        requireOraIdentifier(aName, aWhat);
    }
    const SqlReservedWords& words() const override;
    long rowsChanged(const String& aText) override;
    bool firstID(const String& aQuery, unsigned long& anID) override;
    std::optional<String> firstText(const String& aQuery, int aMarkers,
                                    unsigned long anID) override;
    String idMarker(int anIndex) const override;
    bool hold(Instance* anObject) override;
    long linkRowsChanged(bool aMaking, const SqlLink& aLink) override;

    String myErrorText;
    std::unique_ptr<StreamConnection> myConnection;
    std::unique_ptr<OraIDManager> myIDManager;
    int myStatus;
    // What the upgrade under way (until the next commit or rollback) has
    // done: the classes whose values were checked, the first refusal of
    // those checks, the link tables made, whether it is recorded as under
    // way.
    struct Upgrade {
        std::set<std::string> checked;
        std::string refusal;
        std::set<std::string> linkTables;
        bool marked = false;
    } myUpgrade;
    // Whether the main session holds the upgrade lock.
    bool myUpgradeLocked = false;
};

template <class Body>
bool OraDriver::guarded(Body aBody) {
    try {
        return aBody();
    } catch (const StreamError& anError) {
        setError(anError);
    } catch (const OraRefusal& aRefusal) {
        setRefusal(aRefusal.what());
    }
    return false;
}

}  // namespace Kov

#endif
