// ArchiveModel.h: the Oracle tests' model, with every kind of member the
// driver stores.
//
//   Record (abstract)        Title text(40), Notes text(unlimited: CLOB),
//                            index on Title
//     Document               Pages int, Filed Timestamp, Scan Blob, its
//                            keeper (Custody, restricted), unique index on
//                            "Pages, Filed DESC"
//       Letter               Sender text(2000), Essay text(2001: CLOB)
//   Clerk                    every number type, Mentor/Apprentices (a
//                            one-to-many of its own, restricted), Left/Right
//                            (a one-to-one of its own), its Desk (Seating,
//                            one-to-one, cascading), its Records (Custody),
//                            its Topics (Interest, many-to-many)
//   Desk                     Room text(10), its Clerk (Seating)
//   Topic                    Name text(30), Clerks (Interest), Broader and
//                            Narrower topics (Related, many-to-many of its
//                            own)
//
// The classes are written in the form generated class headers have, with
// public members so tests set and read them directly.
#ifndef KOV_TESTS_DRIVERS_ORACLE_ARCHIVE_MODEL_H
#define KOV_TESTS_DRIVERS_ORACLE_ARCHIVE_MODEL_H

#include <db/lib.h>

namespace Archive {

using namespace Kov;

class Clerk;
class Desk;
class Document;
class Topic;

class Record : public Instance {
public:
    explicit Record(Class* aClass) : Instance(aClass) {}
    static Instance* make(Class* aClass) { return new Record(aClass); }
    void handle(Handler* h) override {
        Instance::handle(h);
        h->handleString("Title", title, 40);
        h->handleString("Notes", notes, 0);
    }
    String title;
    String notes;
};

class Document : public Record {
public:
    explicit Document(Class* aClass) : Record(aClass) {}
    static Instance* make(Class* aClass) { return new Document(aClass); }
    void handle(Handler* h) override {
        Record::handle(h);
        h->handleInt("Pages", pages);
        h->handleTimestamp("Filed", filed);
        h->handleBlob("Scan", scan);
        h->handleOneAssociated("Custody", "Keeper", &keeper, Association::Restricted);
    }
    int pages = 0;
    Timestamp filed;
    Blob scan;
    OneAssociated<Clerk> keeper;
};

class Letter : public Document {
public:
    explicit Letter(Class* aClass) : Document(aClass) {}
    static Instance* make(Class* aClass) { return new Letter(aClass); }
    void handle(Handler* h) override {
        Document::handle(h);
        h->handleString("Sender", sender, 2000);
        h->handleString("Essay", essay, 2001);
    }
    String sender;
    String essay;
};

class Clerk : public Instance {
public:
    explicit Clerk(Class* aClass) : Instance(aClass) {}
    static Instance* make(Class* aClass) { return new Clerk(aClass); }
    void handle(Handler* h) override {
        Instance::handle(h);
        h->handleULong("Badge", badge);
        h->handleLong("Delta", delta);
        h->handleInt("Rank", rank);
        h->handleUInt("Flags", flags);
        h->handleBool("Active", active);
        h->handleFloat("Ratio", ratio);
        h->handleDouble("Salary", salary);
        h->handleOneAssociated("Mentorship", "Mentor", &mentor, Association::Restricted);
        h->handleManyAssociated("Mentorship", "Apprentices", &apprentices);
        h->handleOneAssociated("Pairing", "Left", &left, Association::Cascading);
        h->handleOneAssociated("Pairing", "Right", &right, Association::Cascading);
        h->handleOneAssociated("Seating", "Desk", &desk, Association::Cascading);
        h->handleManyAssociated("Custody", "Records", &records);
        h->handleManyAssociated("Interest", "Topics", &topics);
    }
    unsigned long badge = 0;
    long delta = 0;
    int rank = 0;
    unsigned int flags = 0;
    bool active = false;
    float ratio = 0;
    double salary = 0;
    OneAssociated<Clerk> mentor;
    AssociatedList<Clerk> apprentices;
    OneAssociated<Clerk> left;
    OneAssociated<Clerk> right;
    OneAssociated<Desk> desk;
    AssociatedList<Document> records;
    AssociatedVector<Topic> topics;
};

class Desk : public Instance {
public:
    explicit Desk(Class* aClass) : Instance(aClass) {}
    static Instance* make(Class* aClass) { return new Desk(aClass); }
    void handle(Handler* h) override {
        Instance::handle(h);
        h->handleString("Room", room, 10);
        h->handleOneAssociated("Seating", "Clerk", &clerk, Association::Cascading);
    }
    String room;
    OneAssociated<Clerk> clerk;
};

class Topic : public Instance {
public:
    explicit Topic(Class* aClass) : Instance(aClass) {}
    static Instance* make(Class* aClass) { return new Topic(aClass); }
    void handle(Handler* h) override {
        Instance::handle(h);
        h->handleString("Name", name, 30);
        h->handleManyAssociated("Interest", "Clerks", &clerks);
        h->handleManyAssociated("Related", "Broader", &broader);
        h->handleManyAssociated("Related", "Narrower", &narrower);
    }
    String name;
    AssociatedList<Clerk> clerks;
    AssociatedList<Topic> broader;
    AssociatedList<Topic> narrower;
};

// aVersion: the model's version and the versions of Desk and Topic (a
// later declaration upgrades those two).
class ArchiveModel : public Model {
public:
    explicit ArchiveModel(int aVersion = 1) : Model("ArchiveModel"), myVersion(aVersion) {}
    void defineModel() override {
        setVersion(myVersion);
        record = addClass("Record", 1, Record::make);
        record->setAbstract();
        record->addIndex("Title", false);
        document = addClass("Document", 1, Document::make);
        document->subclassOf(record);
        document->addIndex("Pages, Filed DESC", true);
        letter = addClass("Letter", 1, Letter::make);
        letter->subclassOf(document);
        clerk = addClass("Clerk", 1, Clerk::make);
        desk = addClass("Desk", myVersion, Desk::make);
        topic = addClass("Topic", myVersion, Topic::make);
    }
    Class* record = nullptr;
    Class* document = nullptr;
    Class* letter = nullptr;
    Class* clerk = nullptr;
    Class* desk = nullptr;
    Class* topic = nullptr;

private:
    int myVersion;
};

}  // namespace Archive

#endif
