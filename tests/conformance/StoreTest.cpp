// StoreTest.cpp: the conformance suite's fixture.
#include "StoreTest.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

namespace conformance {

// Replaces each blank-framed version token " vN " with a single blank, then rewrites every "[...]"
// list with its ids sorted. Any non-digit character separates two ids. For example, "Member 5 v2
// loans=[3 1]" becomes "Member 5 loans=[1 3]".
std::string comparable(const std::string& aDump) {
    // The blanks on both sides are part of the match, so a version that ends a line without a
    // trailing blank is left in.
    const std::string unversioned = std::regex_replace(aDump, std::regex(" v[0-9]+ "), " ");
    std::string text;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = unversioned.find('[', at);
        if (open == std::string::npos) break;
        const std::size_t close = unversioned.find(']', open);
        text += unversioned.substr(at, open + 1 - at);
        std::vector<unsigned long> ids;
        std::size_t digit = open + 1;
        while (digit < close) {
            std::size_t end = digit;
            while (end < close && std::isdigit(static_cast<unsigned char>(unversioned[end]))) ++end;
            // Two separators in a row give an empty run, which adds no id; digit then steps over
            // the separator.
            if (end > digit) ids.push_back(std::stoul(unversioned.substr(digit, end - digit)));
            digit = end + 1;
        }
        std::sort(ids.begin(), ids.end());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            text += (i > 0 ? " " : "") + std::to_string(ids[i]);
        }
        // Starting the next copy at close carries the ']' over with the text that follows it.
        at = close;
    }
    return text + unversioned.substr(at);
}

void StoreTest::SetUp() {
    // The set lives for the whole process, and insert reports true only the first time, so each
    // backend's prepareProcess runs once however many tests use it.
    static std::set<const StoreBackend*> thePrepared;
    if (thePrepared.insert(GetParam()).second) backend().prepareProcess();
    // Every test gets a store of its own in a fresh temporary directory, so no test sees another's
    // objects.
    myDatabase = backend().newStore(myDirectory.path());
}

void StoreTest::TearDown() {
    myHeld.clear();
}

void StoreTest::open(Model& aModel) const {
    aModel.open(backend().driver, backend().user, backend().password, myDatabase.c_str(), "");
}

void StoreTest::fill(Library& aModel) {
    // The order of the make calls fixes the ids, and myHeld keeps that order, so myHeld[i] holds
    // id i+1: myHeld[4] is Bob, id 5.
    aModel.startTransaction();
    Book* dune = make<Book>(aModel.getBookClass());
    dune->setTitle("Dune");
    dune->setCode(7);
    dune->setPages(412);
    dune->setCopies(3);
    dune->setSerial(-5);
    dune->setPrice(9.5);
    dune->setWeight(0.75f);
    dune->setAvailable(true);
    dune->setPublished(Timestamp(1965, 8, 1, 12, 30, 0));
    dune->setNotes("first edition, with a very long note that no maximum length cuts");
    dune->setCover(Blob("\x01\x00\xff", 3));
    RareBook* folio = make<RareBook>(aModel.getRareBookClass());
    folio->setTitle("Folio");
    folio->setEstimate(1e6);
    Book* plain = make<Book>(aModel.getBookClass());
    plain->setTitle("Plain");
    Member* ann = make<Member>(aModel.getMemberClass());
    ann->setName("Ann");
    Member* bob = make<Member>(aModel.getMemberClass());
    bob->setName("Bob");
    Author* frank = make<Author>(aModel.getAuthorClass());
    frank->setName("Frank");
    Shelf* shelf = make<Shelf>(aModel.getShelfClass());
    shelf->setLabel("A-1");
    dune->setborrower(bob);
    folio->setborrower(bob);
    dune->setshelf(shelf);
    folio->setshelf(shelf);
    frank->addworks(dune);
    frank->addworks(folio);
    ann->addmentees(bob);
    aModel.commit();
    myHeld = {dune, folio, plain, ann, bob, frank, shelf};
}

void StoreTest::fillStore() {
    Library library;
    open(library);
    fill(library);
    // The held objects are let go before the model closes.
    myHeld.clear();
    library.close();
}

std::string StoreTest::readBack() const {
    Library fresh;
    open(fresh);
    // A separate model is opened, so the dump shows what the store holds rather than what another
    // model still has in memory.
    std::string text = kovtest::dumpLibrary(fresh);
    fresh.close();
    return comparable(text);
}

std::string namesWhere(Class* aClass, const char* anAssociation, const char* aRole,
                       Instance* aPartner, const char* aNameAttribute) {
    Selection selection(aClass);
    selection.where(selection(anAssociation, aRole) == aPartner);
    selection.orderBy(selection[aNameAttribute], true);
    std::string names;
    while (selection.next()) {
        names += (names.empty() ? "" : " ") +
                 text(kovtest::getField<String>(selection.value(), aNameAttribute));
    }
    return names;
}

std::string backendName(const ::testing::TestParamInfo<const StoreBackend*>& anInfo) {
    // The backend's name becomes the suffix of each instantiated test's name.
    return anInfo.param->name;
}

}  // namespace conformance
