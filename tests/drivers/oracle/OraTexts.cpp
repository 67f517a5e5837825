// OraTexts.cpp: the archive model's texts, gathered from the trace and the
// text builders.
#include "OraTexts.h"

#include <drivers/oracle/BindDeclarations.h>
#include <drivers/oracle/OraCmdHandler.h>
#include <drivers/oracle/OraSelection.h>
#include <drivers/oracle/OraTranslator.h>

#include <db/AssociatedClass.h>
#include <db/Selection.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace oratest {

// Returns what the trace has gathered and empties it, so each section gets only the texts of the
// operation just run.
std::string takeTrace(std::ostringstream& aTrace) {
    std::string text = aTrace.str();
    aTrace.str("");
    return text;
}

// For add, change and refresh in that order, a fresh dummy instance walks an OraCmdHandler for
// that operation through its fields; the statement the handler built is appended, one line each.
// These texts come from the handler, not from the trace.
std::string callTexts(Class* aClass) {
    std::string texts;
    for (const char* operation : {"add", "change", "refresh"}) {
        std::unique_ptr<Instance> dummy(aClass->getDummy());
        OraCmdHandler command(aClass, operation);
        dummy->handle(&command);
        texts += std::string(command.getStatement()) + "\n";
    }
    return texts;
}

// The selection is copied into an AssociatedClass snapshot, which the driver defines; the
// definition is cast to OraSelectionDefinition, so it must be one. One SELECT per concrete class
// of the snapshot's class follows, each on its own line.
std::string selectTexts(OraDriver& aDriver, Selection& aSelection) {
    AssociatedClass snapshot(aSelection);
    std::unique_ptr<SelectionDefinition> definition(aDriver.defineSelection(&snapshot));
    std::string texts;
    PtrList<Class> concrete = snapshot.getClass()->getConcreteClasses();
    PtrListIterator<Class> each(concrete);
    while (each.next()) {
        texts += std::string(oraSelectText(
                     each.value(), static_cast<OraSelectionDefinition*>(definition.get()))) +
                 "\n";
    }
    return texts;
}

::testing::AssertionResult matchesGoldenFile(const char* aFile, const NamedTexts& someTexts) {
    // KOV_TEST_ORACLE_GOLDEN_DIR must be defined when this file is built.
    const std::string path = std::string(KOV_TEST_ORACLE_GOLDEN_DIR) + "/" + aFile;
    std::string actual;
    // Each section is written as a "==== name" line, its texts, then a blank line; texts that end
    // with "\n" thus leave two line breaks before the next header.
    for (const auto& each : someTexts) actual += "==== " + each.first + "\n" + each.second + "\n";
    // Any value of KOV_UPDATE_GOLDEN, even an empty one, rewrites the file with the actual text
    // and passes without comparing.
    if (std::getenv("KOV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path) << actual;
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    std::ifstream file(path);
    if (!file) return ::testing::AssertionFailure() << "no file " << path;
    std::stringstream expected;
    expected << file.rdbuf();
    // Compared line by line; the last "==== " header read from the golden file names the section
    // in a mismatch message.
    std::istringstream want(expected.str()), got(actual);
    std::string wantLine, gotLine, section;
    int line = 0;
    while (std::getline(want, wantLine)) {
        ++line;
        if (wantLine.rfind("==== ", 0) == 0) section = wantLine;
        // Actual text that runs out first fails at the first golden line it lacks.
        if (!std::getline(got, gotLine)) {
            return ::testing::AssertionFailure() << "missing from line " << line << " on";
        }
        if (gotLine != wantLine) {
            return ::testing::AssertionFailure() << "line " << line << " in " << section
                                                 << "\n  expected: " << wantLine
                                                 << "\n  actual:   " << gotLine;
        }
    }
    // A line left in the actual text after the golden file ends also fails.
    if (std::getline(got, gotLine)) {
        return ::testing::AssertionFailure() << "more text than the golden file holds";
    }
    return ::testing::AssertionSuccess();
}

// The order of the sections below is the order of the golden file, so moving a step changes the
// file.
NamedTexts archiveTexts(ScriptedBackend& aBackend, OraDriver& aDriver,
                        Archive::ArchiveModel& aModel, std::ostringstream& aTrace) {
    NamedTexts texts;
    // An empty schema: no table, sequence, index or package answers.
    aBackend.fails("select 1 from", 942, "ORA-00942: table or view does not exist");
    // Every "select 1 from" probe fails with ORA-00942, so the open sees an empty schema and runs
    // the whole bootstrap; those texts are the first section.
    aDriver.open("scott", "tiger", "", "orcl");
    texts.emplace_back("open an empty schema", takeTrace(aTrace));

    Class* classes[] = {aModel.document, aModel.letter, aModel.clerk, aModel.desk, aModel.topic};
    for (Class* each : classes) {
        // Dropping the class's procedures before creating it puts both steps' texts in that
        // class's section.
        aDriver.dropClassProcedures(each);
        aDriver.createClass(each);
        texts.emplace_back(std::string("create class ") + static_cast<const char*>(each->getName()),
                           takeTrace(aTrace));
    }
    for (Class* each : {aModel.record, aModel.document}) {
        aDriver.createView(each);
        texts.emplace_back(std::string("create view ") + static_cast<const char*>(each->getName()),
                           takeTrace(aTrace));
    }
    for (const char* each : {"Custody", "Mentorship", "Pairing", "Seating", "Interest", "Related"}) {
        aDriver.createAssociation(aModel.getAssociation(each));
        texts.emplace_back(std::string("create association ") + each, takeTrace(aTrace));
    }
    // The same classes as above, in the same order.
    for (Class* each : classes) {
        texts.emplace_back(std::string("calls ") + static_cast<const char*>(each->getName()),
                           callTexts(each));
    }

    // The clerk with id 7 and the topic with id 9 are compared objects for the association
    // selections; the lambdas capture them by reference, so they must live until the loop below is
    // done.
    std::unique_ptr<Instance> clerk(aModel.clerk->getDummy());
    clerk->setObjectID(7);
    std::unique_ptr<Instance> topic(aModel.topic->getDummy());
    topic->setObjectID(9);
    const struct {
        const char* name;
        Class* selected;
        std::function<void(Selection&)> shape;
    } selections[] = {
        {"all letters", aModel.letter, [](Selection&) {}},
        {"documents by title and pages, sorted", aModel.document,
         [](Selection& s) {
             // The title holds apostrophes, so this section shows how the driver writes a quote
             // inside a literal.
             s.where(s["Title"] == String("O'Brien's") && s["Pages"] > 30);
             s.orderBy(s["Title"], true);
             s.orderBy(s["Filed"], false);
         }},
        {"documents filed before a time", aModel.document,
         [](Selection& s) { s.where(s["Filed"] < Timestamp(2001, 2, 3, 4, 5, 6)); }},
        {"texts compared with the empty string", aModel.letter,
         [](Selection& s) {
             // Each comparison operator against the empty string meets in one condition.
             s.where(s["Title"] == String("") || s["Sender"] != String("") ||
                     s["Title"] >= String("") || s["Sender"] < String(""));
         }},
        {"clerks by flag, number and pattern", aModel.clerk,
         [](Selection& s) {
             s.where((s["Active"] == true || s["Salary"] >= 1.5) && s["Rank"] != 2);
         }},
        {"clerks of a mentor", aModel.clerk,
         [&](Selection& s) { s.where(s("Mentorship", "Mentor") == clerk.get()); }},
        {"mentors of an apprentice, sorted", aModel.clerk,
         [&](Selection& s) {
             s.where(s("Mentorship", "Apprentices") == clerk.get());
             s.orderBy(s["Rank"], false);
         }},
        {"broader topics of a topic", aModel.topic,
         [&](Selection& s) { s.where(s("Related", "Narrower") == topic.get()); }},
    };
    // Each selection is built anew on its class, shaped by its lambda, and its texts form a
    // section named "select " plus its name.
    for (const auto& each : selections) {
        Selection selection(each.selected);
        each.shape(selection);
        texts.emplace_back(std::string("select ") + each.name, selectTexts(aDriver, selection));
    }
    {
        // Here the compared side of an association is itself a selection, not an instance.
        Selection clerks(aModel.clerk);
        Selection topics(aModel.topic);
        topics.where(topics["Name"].like("Hist%"));
        clerks.where(clerks("Interest", "Topics") == topics);
        texts.emplace_back("select clerks interested in a topic pattern",
                           selectTexts(aDriver, clerks));
        Selection documents(aModel.document);
        Selection keepers(aModel.clerk);
        keepers.where(keepers["Rank"] > 3);
        // A selection compared through an association is joined by "or" with a plain field
        // condition.
        documents.where(documents("Custody", "Keeper") == keepers || documents["Pages"] == 1);
        documents.orderBy(documents["Title"], true);
        texts.emplace_back("select documents kept by senior clerks, sorted",
                           selectTexts(aDriver, documents));
    }
    return texts;
}

// The parsed declarations are dropped; only the text the server gets is kept.
std::string serverText(const std::string& aText) { return parseBindDeclarations(aText).serverText; }

std::vector<std::string> scriptTexts(const ScriptedBackend& aBackend) {
    std::vector<std::string> all;
    for (const ScriptedRun& run : aBackend.runs) {
        std::string text = serverText(run.text);
        // Trailing spaces and newlines are skipped; ";" is added only where the last visible
        // character isn't one, so "SELECT 1 FROM dual \n" becomes "SELECT 1 FROM dual;" while
        // "END;" stays as it is. An empty or blank text is kept unchanged.
        const std::size_t end = text.find_last_not_of(" \n");
        if (end != std::string::npos && text[end] != ';') text = text.substr(0, end + 1) + ";";
        all.push_back(text);
    }
    return all;
}

}  // namespace oratest
