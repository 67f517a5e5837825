// Tests of the two public handlers: the lines InspectHandler prints, and
// InitAssocHandler marking members fetched without touching their partners.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/engine/GardenSupport.h"

using GardenTest::cached;
using GardenTest::loose;

using GardenTest::Bare;
using GardenTest::HandModel;

namespace {

// Standard output is captured only while the handler runs, and fetching the captured text ends the
// capture.
std::string inspect(Instance* anObject) {
    InspectHandler inspector;
    ::testing::internal::CaptureStdout();
    anObject->handle(&inspector);
    return ::testing::internal::GetCapturedStdout();
}

TEST(InspectHandlerTest, PrintsEveryAttributeOnALineOfItsOwn) {
    GardenModel model;
    model.defineModel();
    // The object enters the model's cache with id 42 and keeps version 0, as the first two
    // expected lines show.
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
    // The length is passed, so the blob holds all three bytes, its zero byte included.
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
    // The expected string is built with sizeof minus one so that it keeps the embedded zero byte,
    // which a plain const char* conversion would stop at.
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
    // This is the largest 32-bit unsigned value, and it must print without wrapping to a negative
    // number.
    sample->setFlags(4294967295u);
    sample->setActive(false);
    sample->setRatio(0.0f);
    // The expected line shows this tiny value in exponent form, 1e-07.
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
    // Two steps take the version from 0 to 2, as the expected KovVersion:2 line shows.
    object->nextVersion();
    object->nextVersion();
    EXPECT_EQ(inspect(object), "KovObjectID:3 \nKovVersion:2 \n");
    // The dummy belongs to no cache, so the test deletes it itself.
    delete object;
}

TEST(InspectHandlerTest, MembersPrintNothingAndAreNotFetched) {
    GardenModel model;
    model.defineModel();
    Gardener* gardener = cached<Gardener>(model.getGardenerClass(), 1);
    Plot* plot = cached<Plot>(model.getPlotClass(), 2);
    gardener->setName("Ada");
    gardener->addPlots(plot);
    // The stranger comes straight from getDummy and is not cached, so none of its members is
    // fetched.
    Gardener* stranger = static_cast<Gardener*>(model.getGardenerClass()->getDummy());
    EXPECT_EQ(inspect(gardener), "KovObjectID:1 \nKovVersion:0 \nName:Ada \n");
    // Unfetched members stay unfetched: printing reads nothing.
    stranger->setName("Bob");
    stranger->setObjectID(9);
    EXPECT_EQ(inspect(stranger), "KovObjectID:9 \nKovVersion:0 \nName:Bob \n");
    // A fetched count of zero after printing shows that inspecting fetched no member.
    GardenTest::MemberFlags flags = GardenTest::memberFlags(stranger);
    EXPECT_EQ(flags.fetched, 0);
    delete stranger;
}

// Writes the largest value into every unsigned long an object reports.
class Filler : public GardenTest::PlainValues {
public:
    // Every unsigned long becomes the all-ones value, and the object id and version are among
    // them.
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
    // All three flag queries still answer false after the id and version were set to all ones, so
    // writing the version through its reference leaves them alone.
    EXPECT_FALSE(object->isRemoved() || object->isVisited() || object->inTransaction());
    delete object;
}

// Keeps a copy of every unsigned long name it is given.
class NameKeeper : public GardenTest::PlainValues {
public:
    // Each pass over a Bare reports two names, so 70000 passes keep 140000 copies.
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
            // Even copies must be KovObjectID and odd copies KovVersion, the order in which the
            // handle calls name them.
            const char* expected = i % 2 == 0 ? "KovObjectID" : "KovVersion";
            // Only the last wrong copy is kept, so an empty text means every copy matched.
            if (keeper.names[i] != expected) aFault = "copy " + std::to_string(i) + " is wrong";
        }
    };
    std::string faults[2];
    // std::ref makes the thread write into faults[1] itself; without it the thread would fill a
    // copy.
    std::thread other(keep, std::ref(faults[1]));
    keep(faults[0]);
    other.join();
    EXPECT_EQ(faults[0], "");
    EXPECT_EQ(faults[1], "");
}

TEST(InitAssocHandlerTest, MarksEveryMemberFetchedAndKeepsWhatTheyHold) {
    GardenModel model;
    model.defineModel();
    Plot* plot = cached<Plot>(model.getPlotClass(), 2);
    Instance* made = model.getGardenerClass()->getDummy();
    Gardener* gardener = static_cast<Gardener*>(made);
    GardenTest::MemberFlags before = GardenTest::memberFlags(gardener);
    EXPECT_EQ(before.fetched, 0);
    // The five members are Care.Plants, Tending.Plots, Mentorship.Mentor, Mentorship.Apprentices
    // and Stewardship.Ward.
    EXPECT_EQ(before.members, 5);
    InitAssocHandler fetched;
    gardener->handle(&fetched);
    EXPECT_EQ(GardenTest::memberFlags(gardener).fetched, 5);
    // A partner already held stays: setting the flag true clears nothing.
    Instance* ward = plot;
    // The partner is set on this side only, through the member itself, and the plot is not
    // touched.
    GardenTest::oneMember(gardener, "Stewardship", "Ward")->setInstance(ward);
    gardener->handle(&fetched);
    EXPECT_EQ(GardenTest::oneMember(gardener, "Stewardship", "Ward")->getInstance(), ward);
    // Only the uncached gardener is deleted here.
    delete made;
}

}  // namespace
