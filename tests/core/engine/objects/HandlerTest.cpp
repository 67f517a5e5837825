// Tests of the two public handlers: the lines InspectHandler prints, and
// InitAssocHandler marking members fetched without touching their partners;
// of the names handlers receive; and of TypedHandler, which routes the
// twelve operations to a handler's hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <db/TypedHandler.h>

#include "tests/core/engine/GardenSupport.h"

using garden::cached;
using garden::loose;

using garden::Bare;
using garden::HandModel;

namespace {

std::string inspect(Instance* anObject) {
    InspectHandler inspector;
    ::testing::internal::CaptureStdout();
    anObject->handle(&inspector);
    return ::testing::internal::GetCapturedStdout();
}

TEST(InspectHandlerTest, PrintsEveryAttributeOnALineOfItsOwn) {
    GardenModel model;
    model.defineModel();
    Sample* sample = cached<Sample>(model.getSampleClass(), 42);
    sample->setCount(4000000000UL);
    sample->setDelta(-12);
    sample->setLabel("tag");
    sample->setRank(7);
    sample->setFlags(3);
    sample->setActive(true);
    sample->setRatio(1.5f);
    sample->setAmount(2.0 / 3.0);
    sample->setStamp(Timestamp(2001, 1, 31, 13, 5, 9));
    sample->setPayload(Blob("x\0y", 3));
    // The blob's bytes go out as they are, its zero byte too.
    const char expected[] = "KovObjectID:42 \n"
                                           "KovVersion:0 \n"
                                           "Count:4000000000 \n"
                                           "Delta:-12 \n"
                                           "Label:tag \n"
                                           "Rank:7 \n"
                                           "Flags:3 \n"
                                           "Active:1 \n"
                                           "Ratio:1.5 \n"
                                           "Amount:0.666667 \n"
                                           "Stamp:Wednesday, 31 Januari 2001 13:05:09 \n"
                                           "Payload:size: 3 data: x\0y \n";
    EXPECT_EQ(inspect(sample), std::string(expected, sizeof expected - 1));
}

TEST(InspectHandlerTest, EdgeValues) {
    GardenModel model;
    model.defineModel();
    Sample* sample = cached<Sample>(model.getSampleClass(), 7);
    sample->setCount(0);
    sample->setDelta(0);
    sample->setLabel("");
    sample->setRank(-1);
    sample->setFlags(4294967295u);
    sample->setActive(false);
    sample->setRatio(0.0f);
    sample->setAmount(1e-7);
    sample->setStamp(Timestamp(1999, 12, 31, 0, 0, 0));
    sample->setPayload(Blob());
    EXPECT_EQ(inspect(sample), "KovObjectID:7 \n"
                               "KovVersion:0 \n"
                               "Count:0 \n"
                               "Delta:0 \n"
                               "Label: \n"
                               "Rank:-1 \n"
                               "Flags:4294967295 \n"
                               "Active:0 \n"
                               "Ratio:0 \n"
                               "Amount:1e-07 \n"
                               "Stamp:Friday, 31 December 1999 00:00:00 \n"
                               // An empty blob ends its line in two blanks.
                               "Payload:size: 0 data:  \n");
}

TEST(InspectHandlerTest, AnObjectWithoutMembersPrintsItsIdAndVersionOnly) {
    HandModel model;
    Class* bare = model.addClass("Bare", 1, Bare::make);
    Instance* object = bare->getDummy();
    object->setObjectID(3);
    object->nextVersion();
    object->nextVersion();
    EXPECT_EQ(inspect(object), "KovObjectID:3 \nKovVersion:2 \n");
    delete object;
}

TEST(InspectHandlerTest, MembersPrintNothingAndAreNotFetched) {
    GardenModel model;
    model.defineModel();
    Gardener* gardener = cached<Gardener>(model.getGardenerClass(), 1);
    Plot* plot = cached<Plot>(model.getPlotClass(), 2);
    gardener->setName("Ada");
    gardener->addPlots(plot);
    Gardener* stranger = static_cast<Gardener*>(model.getGardenerClass()->getDummy());
    EXPECT_EQ(inspect(gardener), "KovObjectID:1 \nKovVersion:0 \nName:Ada \n");
    // Unfetched members stay unfetched: printing reads nothing.
    stranger->setName("Bob");
    stranger->setObjectID(9);
    EXPECT_EQ(inspect(stranger), "KovObjectID:9 \nKovVersion:0 \nName:Bob \n");
    garden::MemberFlags flags = garden::memberFlags(stranger);
    EXPECT_EQ(flags.fetched, 0);
    delete stranger;
}

// Writes the largest value into every unsigned long an object reports.
class Filler : public garden::PlainValues {
public:
    void handleULong(const String&, unsigned long& aValue) override { aValue = ~0UL; }
};

TEST(HandlerContractTest, AVersionWrittenThroughItsReferenceLeavesTheFlagsAlone) {
    HandModel model;
    Class* bare = model.addClass("Bare", 1, Bare::make);
    Instance* object = bare->getDummy();
    Filler filler;
    object->handle(&filler);
    EXPECT_EQ(object->getVersion(), ~0UL);
    EXPECT_EQ(object->getObjectID(), ~0UL);
    EXPECT_FALSE(object->isRemoved() || object->isVisited() || object->inTransaction());
    delete object;
}

// Keeps a copy of every unsigned long name it is given.
class NameKeeper : public garden::PlainValues {
public:
    void handleULong(const String& aName, unsigned long&) override { names.push_back(aName); }
    std::vector<String> names;
};

TEST(HandlerContractTest, NamesAHandlerKeepsStayRightOnEveryThread) {
    // More copies of each name than one buffer may have sharers, made on
    // two threads at once: every copy still reads its name, and releasing
    // them all frees each buffer once (the sanitizer sees any other end).
    auto keep = [](std::string& aFault) {
        HandModel model;
        Class* bare = model.addClass("Bare", 1, Bare::make);
        std::unique_ptr<Instance> object(bare->getDummy());
        NameKeeper keeper;
        for (int i = 0; i < 70000; ++i) object->handle(&keeper);
        for (size_t i = 0; i < keeper.names.size(); ++i) {
            const char* expected = i % 2 == 0 ? "KovObjectID" : "KovVersion";
            if (keeper.names[i] != expected) aFault = "copy " + std::to_string(i) + " is wrong";
        }
    };
    std::string faults[2];
    std::thread other(keep, std::ref(faults[1]));
    keep(faults[0]);
    other.join();
    EXPECT_EQ(faults[0], "");
    EXPECT_EQ(faults[1], "");
}

// Records, for every call, the name it was given (the association's, then
// the role's, for members) and where that name's text lives, and keeps a
// copy of each name, as a driver keeps the names of a layout.
class NameRecorder : public Handler {
public:
    struct Seen {
        std::string text;
        const char* buffer;
    };

    void handleULong(const String& n, unsigned long&) override { see(n); }
    void handleLong(const String& n, long&) override { see(n); }
    void handleString(const String& n, String&, int) override { see(n); }
    void handleInt(const String& n, int&) override { see(n); }
    void handleUInt(const String& n, unsigned int&) override { see(n); }
    void handleBool(const String& n, bool&) override { see(n); }
    void handleFloat(const String& n, float&) override { see(n); }
    void handleDouble(const String& n, double&) override { see(n); }
    void handleTimestamp(const String& n, Timestamp&) override { see(n); }
    void handleBlob(const String& n, Blob&) override { see(n); }
    void handleOneAssociated(const String& a, const String& r, OneAssociatedInstance*,
                             Association::ConsistencyRule) override {
        see(a);
        see(r);
    }
    void handleManyAssociated(const String& a, const String& r,
                              ManyAssociatedInstances*) override {
        see(a);
        see(r);
    }

    std::vector<Seen> seen;
    std::vector<String> kept;

private:
    void see(const String& aName) {
        seen.push_back({std::string(aName), aName});
        kept.push_back(aName);
    }
};

// Every name of a Gardener and a Sample, in the order their handle() reports
// them: together they report through all twelve operations.
const std::vector<std::string> kGardenerAndSampleNames = {
    "KovObjectID", "KovVersion", "Name", "Care", "Plants", "Tending", "Plots",
    "Mentorship", "Mentor", "Mentorship", "Apprentices", "Stewardship", "Ward",
    "KovObjectID", "KovVersion", "Count", "Delta", "Label", "Rank", "Flags",
    "Active", "Ratio", "Amount", "Stamp", "Payload"};

TEST(HandlerNameTest, LiteralNamesArriveAsTheirTextWithoutAStringPerCall) {
    GardenModel model;
    model.defineModel();
    std::unique_ptr<Instance> gardener(model.getGardenerClass()->getDummy());
    std::unique_ptr<Instance> sample(model.getSampleClass()->getDummy());
    NameRecorder first;
    gardener->handle(&first);
    sample->handle(&first);
    NameRecorder again;
    gardener->handle(&again);
    sample->handle(&again);
    std::vector<std::string> texts;
    for (const auto& each : first.seen) texts.push_back(each.text);
    EXPECT_EQ(texts, kGardenerAndSampleNames);
    ASSERT_EQ(again.seen.size(), first.seen.size());
    // The second walk got the very buffers of the first: no String was
    // made for it.
    for (size_t i = 0; i < first.seen.size(); ++i) {
        EXPECT_EQ(again.seen[i].buffer, first.seen[i].buffer) << first.seen[i].text;
    }
}

// A driver keeps the names it learnt from handle(), and the driver cache may
// hand it to a model on another thread while the thread that learnt them
// goes on copying and dropping the same names.  Here both threads copy and
// release those names at once, then the first thread ends: every kept name
// still reads right, and the sanitizer sees no buffer freed twice or read
// after it was freed (as a count torn between the threads would cause).
TEST(HandlerNameTest, NamesADriverKeptGoWithItToAnotherThread) {
    constexpr int kRounds = 20000;
    std::promise<std::unique_ptr<NameRecorder>> handover;
    std::future<std::unique_ptr<NameRecorder>> received = handover.get_future();
    std::string learnerFault;
    std::string holderFault;
    std::thread learner([&handover, &learnerFault] {
        GardenModel model;
        model.defineModel();
        std::unique_ptr<Instance> gardener(model.getGardenerClass()->getDummy());
        std::unique_ptr<Instance> sample(model.getSampleClass()->getDummy());
        auto driver = std::make_unique<NameRecorder>();
        gardener->handle(driver.get());
        sample->handle(driver.get());
        handover.set_value(std::move(driver));
        for (int round = 0; round < kRounds; ++round) {
            NameRecorder again;
            gardener->handle(&again);
            sample->handle(&again);
            if (again.kept.size() != kGardenerAndSampleNames.size()) {
                learnerFault = "a walk lost names";
            }
        }
    });
    std::unique_ptr<NameRecorder> driver = received.get();
    for (int round = 0; round < kRounds; ++round) {
        std::vector<String> copies = driver->kept;
        if (copies.back() != "Payload") holderFault = "a copy reads wrong";
    }
    learner.join();
    EXPECT_EQ(learnerFault, "");
    EXPECT_EQ(holderFault, "");
    std::vector<std::string> texts;
    for (const String& name : driver->kept) texts.push_back(std::string(name));
    EXPECT_EQ(texts, kGardenerAndSampleNames);
}

TEST(HandlerNameTest, AnAddressThatHoldsAnotherTextNowGivesThatText) {
    NameRecorder recorder;
    Handler* handler = &recorder;
    char buffer[16] = "Alpha";
    int value = 0;
    handler->handleInt(buffer, value);
    std::snprintf(buffer, sizeof buffer, "Beta");
    handler->handleInt(buffer, value);
    handler->handleInt(nullptr, value);
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_EQ(recorder.seen[0].text, "Alpha");
    EXPECT_EQ(recorder.seen[1].text, "Beta");
    EXPECT_EQ(recorder.seen[2].text, "");
}

// Short names are confirmed a word at a time against the text at the
// address.  Texts that agree with the one the address held before up to
// its end, a byte past it, or only in their first 8 or 15 bytes must still
// come out as themselves; so must names of 16 bytes and more, which are
// compared in full.  Each text is given twice, so that the second call
// meets its own text.
TEST(HandlerNameTest, TextsThatShareTheirStartAtOneAddressGiveThemselves) {
    const std::vector<std::string> texts = {
        "Name", "Names", "Nam", "Name", "",
        "AbcdefgH", "AbcdefgHi", "AbcdefgX",         // around the first word's end
        "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNx",        // 15 bytes: the last one that fits
        "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOQ",      // 16 bytes: compared in full
        "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTV"};
    NameRecorder recorder;
    Handler* handler = &recorder;
    char buffer[32] = {};
    int value = 0;
    std::vector<std::string> expected;
    for (const std::string& text : texts) {
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        handler->handleInt(buffer, value);
        handler->handleInt(buffer, value);
        expected.insert(expected.end(), 2, text);
    }
    std::vector<std::string> given;
    for (const auto& each : recorder.seen) given.push_back(each.text);
    EXPECT_EQ(given, expected);
}

// A name whose buffer ends with its terminator: the word-wise comparison
// reads past that end, which the sanitizers must not see as a fault, and
// the bytes it reads there must not count.
TEST(HandlerNameTest, ANameAtTheEndOfItsBufferIsFoundWithoutReadingPastIt) {
    NameRecorder recorder;
    Handler* handler = &recorder;
    int value = 0;
    for (const char* text : {"Ab", "Amount", "Category"}) {
        const std::size_t size = std::strlen(text) + 1;
        std::unique_ptr<char[]> exact(new char[size]);
        std::memcpy(exact.get(), text, size);
        handler->handleInt(exact.get(), value);
        handler->handleInt(exact.get(), value);
    }
    std::vector<std::string> given;
    for (const auto& each : recorder.seen) given.push_back(each.text);
    EXPECT_EQ(given, (std::vector<std::string>{"Ab", "Ab", "Amount", "Amount", "Category",
                                               "Category"}));
}

// A handler that reads no names may say so: it is then given empty names,
// still with the values themselves, and saying it no more brings the
// names back.
class NamelessRecorder : public NameRecorder {
public:
    using NameRecorder::handleInt;
    void handleInt(const String& aName, int& aValue) override {
        NameRecorder::handleInt(aName, aValue);
        aValue = 7;
    }
    using Handler::ignoreNames;
};

TEST(HandlerNameTest, AHandlerThatIgnoresNamesGetsEmptyOnesAndTheValues) {
    NamelessRecorder recorder;
    Handler* handler = &recorder;
    int value = 0;
    recorder.ignoreNames();
    handler->handleInt("Count", value);
    handler->handleOneAssociated("Stewardship", "Ward", nullptr, Association::Restricted);
    recorder.ignoreNames(false);
    handler->handleInt("Count", value);
    std::vector<std::string> given;
    for (const auto& each : recorder.seen) given.push_back(each.text);
    EXPECT_EQ(given, (std::vector<std::string>{"", "", "", "Count"}));
    EXPECT_EQ(value, 7);
}

// Given "Held", looks up thousands of other names while it holds it, as a
// handler that walks partners inside its call may: the table gives up
// slots meanwhile, and the given name must stay whole (the sanitizer sees
// a name read after its buffer was freed).
class CrowdingHandler : public NameRecorder {
public:
    void handleInt(const String& aName, int&) override {
        const std::string before(aName);
        if (aName == "Held") {
            for (const std::string& other : myOthers) Handler::internedName(other.c_str());
        }
        kept.push_back(aName);
        stayed = stayed && before == std::string(aName);
    }

    std::vector<std::string> myOthers;
    std::vector<String> kept;
    bool stayed = true;
};

TEST(HandlerNameTest, NamesStayWholeWhileFarMoreNamesThanTheTableHoldsComeAndGo) {
    CrowdingHandler crowd;
    // More distinct texts than a thread keeps: the last ones are made per
    // call.
    for (int i = 0; i < 10000; ++i) crowd.myOthers.push_back("name" + std::to_string(i));
    Handler* handler = &crowd;
    int value = 0;
    handler->handleInt("Held", value);
    for (const std::string& other : crowd.myOthers) handler->handleInt(other.c_str(), value);
    EXPECT_TRUE(crowd.stayed);
    ASSERT_EQ(crowd.kept.size(), 10001u);
    EXPECT_EQ(crowd.kept[0], "Held");
    for (size_t i = 1; i < crowd.kept.size(); ++i) {
        EXPECT_EQ(crowd.kept[i], crowd.myOthers[i - 1].c_str()) << i;
    }
}

// Hands a name to a handler from its destructor, which runs after the
// thread's table of names is gone when it was made before the table.
struct LateNamer {
    ~LateNamer() {
        NameRecorder recorder;
        unsigned long value = 0;
        static_cast<Handler*>(&recorder)->handleULong("Late", value);
        *result = recorder.seen.empty() ? "" : recorder.seen[0].text;
    }
    std::string* result = nullptr;
};

TEST(HandlerNameTest, ANameHandedOnWhileTheThreadEndsIsStillRight) {
    std::string late;
    std::thread ending([&late] {
        thread_local LateNamer namer;
        namer.result = &late;
        NameRecorder recorder;
        unsigned long value = 0;
        static_cast<Handler*>(&recorder)->handleULong("Early", value);
    });
    ending.join();
    EXPECT_EQ(late, "Late");
}

TEST(InitAssocHandlerTest, MarksEveryMemberFetchedAndKeepsWhatTheyHold) {
    GardenModel model;
    model.defineModel();
    Plot* plot = cached<Plot>(model.getPlotClass(), 2);
    Instance* made = model.getGardenerClass()->getDummy();
    Gardener* gardener = static_cast<Gardener*>(made);
    garden::MemberFlags before = garden::memberFlags(gardener);
    EXPECT_EQ(before.fetched, 0);
    EXPECT_EQ(before.members, 5);
    InitAssocHandler fetched;
    gardener->handle(&fetched);
    EXPECT_EQ(garden::memberFlags(gardener).fetched, 5);
    // A partner already held stays: setting the flag true clears nothing.
    Instance* ward = plot;
    garden::oneMember(gardener, "Stewardship", "Ward")->setInstance(ward);
    gardener->handle(&fetched);
    EXPECT_EQ(garden::oneMember(gardener, "Stewardship", "Ward")->getInstance(), ward);
    delete made;
}

// Handlers written as hooks: one template for the attributes (which
// records the C++ type each came as) and one hook for both kinds of member.
template <class Self>
class Recorder : public TypedHandler<Self> {
public:
    template <class T>
    void onAttribute(const String& aName, T&) {
        seen.push_back(std::string(typeOf<T>()) + " " + static_cast<const char*>(aName));
    }
    void onMember(const String& anAssociation, const String& aRole) {
        seen.push_back(std::string("member ") + static_cast<const char*>(anAssociation) + "." +
                       static_cast<const char*>(aRole));
    }

    template <class T>
    static const char* typeOf() {
        if constexpr (std::is_same_v<T, unsigned long>) return "unsigned long";
        if constexpr (std::is_same_v<T, long>) return "long";
        if constexpr (std::is_same_v<T, String>) return "String";
        if constexpr (std::is_same_v<T, int>) return "int";
        if constexpr (std::is_same_v<T, unsigned int>) return "unsigned int";
        if constexpr (std::is_same_v<T, bool>) return "bool";
        if constexpr (std::is_same_v<T, float>) return "float";
        if constexpr (std::is_same_v<T, double>) return "double";
        if constexpr (std::is_same_v<T, Timestamp>) return "Timestamp";
        if constexpr (std::is_same_v<T, Blob>) return "Blob";
        return "?";
    }

    std::vector<std::string> seen;
};

class HookRecorder : public Recorder<HookRecorder> {};

// The same with the specific hooks: a String's maximum length, and the
// one-members with what they are given.
class DetailRecorder : public Recorder<DetailRecorder> {
public:
    void onString(const String& aName, String&, int aMaxLength) {
        seen.push_back(std::string("String ") + static_cast<const char*>(aName) + " max " +
                       std::to_string(aMaxLength));
    }
    void onOneAssociated(const String& anAssociation, const String&,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule aRule) {
        seen.push_back(std::string("one ") + static_cast<const char*>(anAssociation) +
                       (aMember != nullptr ? " member" : " null") +
                       (aRule == Association::Restricted ? " restricted" : " cascading"));
    }
};

TEST(TypedHandlerTest, EveryAttributeReachesTheTemplateAsItsOwnType) {
    GardenModel model;
    model.defineModel();
    Sample* sample = cached<Sample>(model.getSampleClass(), 42);
    HookRecorder recorder;
    sample->handle(&recorder);
    EXPECT_EQ(recorder.seen,
              (std::vector<std::string>{"unsigned long KovObjectID", "unsigned long KovVersion",
                                        "unsigned long Count", "long Delta", "String Label",
                                        "int Rank", "unsigned int Flags", "bool Active",
                                        "float Ratio", "double Amount", "Timestamp Stamp",
                                        "Blob Payload"}));
}

TEST(TypedHandlerTest, MembersReachOnMemberUnlessTheHandlerHasTheSpecificHooks) {
    GardenModel model;
    model.defineModel();
    std::unique_ptr<Instance> gardener(model.getGardenerClass()->getDummy());
    HookRecorder members;
    gardener->handle(&members);
    EXPECT_EQ(std::vector<std::string>(members.seen.begin() + 3, members.seen.end()),
              (std::vector<std::string>{"member Care.Plants", "member Tending.Plots",
                                        "member Mentorship.Mentor",
                                        "member Mentorship.Apprentices",
                                        "member Stewardship.Ward"}));

    // DetailRecorder's own hooks take the defaults' place; its many-members
    // still fall back to onMember.
    DetailRecorder details;
    gardener->handle(&details);
    EXPECT_EQ(std::vector<std::string>(details.seen.begin() + 2, details.seen.end()),
              (std::vector<std::string>{"String Name max 60", "member Care.Plants",
                                        "member Tending.Plots",
                                        "one Mentorship member restricted",
                                        "member Mentorship.Apprentices",
                                        "one Stewardship member restricted"}));
}

TEST(TypedHandlerTest, TheTextNamedOperationsStayCallableOnTheHandler) {
    HookRecorder recorder;
    unsigned long id = 7;
    String label("x");
    recorder.handleULong("KovObjectID", id);
    recorder.handleString("Label", label, 5);
    EXPECT_EQ(recorder.seen,
              (std::vector<std::string>{"unsigned long KovObjectID", "String Label"}));
}

}  // namespace
