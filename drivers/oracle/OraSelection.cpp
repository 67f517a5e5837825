// OraSelection.cpp: the select list, the SELECT text and the cursor.
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/oracle/OraSelection.h>
#include <drivers/oracle/OraTranslator.h>
#include <drivers/sqlsupport/SqlRowObject.h>

#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Model.h>

#include <memory>

namespace Kov {

// Each column is qualified with the alias t that oraSelectText gives the class table, and written
// through the reserved-word table so that a column named like an SQL word is quoted rather than
// taken as syntax.
void OraSelectClauseHandler::add(const String& aColumn) {
    requireOraIdentifier(aColumn, "attribute");
    mySelectList += "t." + oraReservedWords().written(aColumn) + ", ";
}

void OraSelectClauseHandler::onAttribute(const String& aName, Timestamp&) {
    requireOraIdentifier(aName, "attribute");
    // A Timestamp is fetched as text in 'DD-MM-YYYY HH24:MI:SS' form rather than as a raw date.
    mySelectList +=
        "TO_CHAR(t." + oraReservedWords().written(aName) + ",'DD-MM-YYYY HH24:MI:SS'), ";
}

// Entries are added as "t.a, t.b, ", so removing the last comma leaves "t.a, t.b " and the
// trailing space only separates the list from FROM.
String OraSelectClauseHandler::getSelectList() const { return mySelectList.replaceLast(",", ""); }

String oraSelectText(Class* aClass, OraSelectionDefinition* aDefinition) {
    requireOraIdentifier(aClass->getName(), "class");
    OraSelectClauseHandler columns;
    {
        // A throwaway instance reports its columns to the handler; the inner scope deletes it
        // before the text is built.
        std::unique_ptr<Instance> dummy(aClass->getDummy());
        dummy->handle(&columns);
    }
    const String name = oraReservedWords().written(aClass->getName());
    String sql = "SELECT " + columns.getSelectList() + " FROM " + name + " t";
    // Without joins the from, where and order texts follow the table directly: "SELECT ... FROM
    // name t" + from + where + " " + order by.
    if (!aDefinition->isJoined()) {
        return sql + aDefinition->getFrom() + aDefinition->getWhere() + " " +
               aDefinition->getOrderBy();
    }
    // The order names alias t, so it follows the subquery, not inside it.
    return sql + " WHERE t.KovObjectID IN (SELECT d.KovObjectID FROM " + name + " d" +
           aDefinition->getFrom() + aDefinition->getWhere("d") + ") " + aDefinition->getOrderBy();
}

String OraDriverSelection::errorText(const StreamError& anError) {
    return oraErrorText(anError).c_str();
}

OraDriverSelection::OraDriverSelection(OraDriver*, StreamConnection& aConnection, Class* aClass,
                                       OraSelectionDefinition* aDefinition)
    : myGetHandler(&myStream), myClass(aClass) {
    // oraSelectText runs before the stream opens, so an OraRefusal for a bad name leaves nothing
    // open to close. Rows come from the server 25 at a time.
    try {
        myStream.open(25, static_cast<const char*>(oraSelectText(aClass, aDefinition)),
                      aConnection);
    } catch (const StreamError& error) {
        myStream.close();
        raiseSelectionFailure(errorText(error));
    } catch (const OraRefusal& refusal) {
        raiseSelectionFailure(String("ORACLE DRIVER: ") + refusal.what());
    } catch (const Exception& error) {
        myStream.close();
        raiseSelectionFailure(error.asString());
    }
}

OraDriverSelection::~OraDriverSelection() = default;

bool OraDriverSelection::next() {
    String refusal;
    // Every failure closes the stream and clears the current object. If an installed handler
    // returns, control falls through to return false, so the cursor then reports its end.
    try {
        if (readRow(refusal)) return true;
    } catch (const StreamError& error) {
        myStream.close();
        myCurrent = nullptr;
        raiseSelectionFailure(errorText(error));
    } catch (const Exception& error) {
        myStream.close();
        myCurrent = nullptr;
        raiseSelectionFailure(error.asString());
    }
    myCurrent = nullptr;
    if (refusal.size() > 0) {
        myStream.close();
        raiseSelectionFailure("ORACLE DRIVER: " + refusal);
    }
    return false;
}

bool OraDriverSelection::readRow(String& aRefusal) {
    if (!myStream.isOpen() || myStream.eof()) return false;
    // The object id is read first from each row; sqlReadRowObject then decides whether the row
    // refreshes a cached object, makes a new one, or is refused.
    unsigned long id = 0;
    myStream >> id;
    return sqlReadRowObject(
        *this, myClass, id, myCurrent,
        [this](Instance* anInstance, bool anAssign) {
            // anAssign is false when the row must only be read past. Assigning is switched back on
            // along both paths, so the next row starts from the default.
            myGetHandler.setAssign(anAssign);
            try {
                anInstance->handle(&myGetHandler);
                myGetHandler.readLobs();
            } catch (...) {
                myGetHandler.setAssign(true);
                throw;
            }
            myGetHandler.setAssign(true);
        },
        aRefusal);
}

Instance* OraDriverSelection::value() { return myCurrent; }

SelectionDefinition* OraDriver::defineSelection(AssociatedClass* anAssociated) {
    // The unique_ptr frees the definition if build throws; release hands it to the caller only
    // once it is built.
    auto definition = std::make_unique<OraSelectionDefinition>(anAssociated);
    definition->build();
    return definition.release();
}

DBDriverSelection* OraDriver::fetch(Class* aClass, SelectionDefinition* aDefinition) {
    // A definition made by another driver fails the cast and raises SELFAIL. If a handler returns,
    // the caller gets nullptr.
    auto* definition = dynamic_cast<OraSelectionDefinition*>(aDefinition);
    if (definition == nullptr) {
        raiseSelectionFailure("ORACLE DRIVER: The selection was not prepared by this driver");
        return nullptr;
    }
    return new OraDriverSelection(this, *myConnection, aClass, definition);
}

}  // namespace Kov
