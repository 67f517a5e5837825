// Selections over the library: attribute conditions of every type the model
// uses, AND and OR, LIKE patterns, conditions on a partner and on an inner
// selection, and sort orders, also over the abstract Item, where the store
// answers for books and recordings separately and the engine merges the two
// in sort order.  Each result is checked against what the catalogue holds.
#include "Chapters.h"
#include "Finders.h"
#include "Text.h"

namespace {

// Adapts nameOf to the describer type that lines() takes.
std::string title(Instance* anItem) { return nameOf(anItem); }

// %6.2f pads to six characters, e.g. 9.99 becomes "  9.99" and 45.00 stays " 45.00", so prices
// line up.
std::string pricedTitle(Instance* anInstance) {
    Item* item = static_cast<Item*>(anInstance);
    return printed("%6.2f  %s", item->getPrice(), nameOf(item).c_str());
}

// The format string puts two spaces after the date, so the title follows directly.
std::string datedTitle(Instance* anInstance) {
    Item* item = static_cast<Item*>(anInstance);
    return static_cast<const char*>(item->getAcquired().asString("%Y-%m-%d  ")) + nameOf(item);
}

void sortingAcrossKinds(LendingLibrary& aLibrary, Account& anAccount) {
    Selection byTitle(aLibrary.getItemClass());
    // true sorts ascending, as the alphabetical expected list shows; books and recordings
    // interleave, e.g. Goldberg Variations between Brewer's and Good Omens.
    byTitle.orderBy(byTitle["Title"], true);
    anAccount.checkLines("every item, books and recordings together, by title",
                         lines(byTitle, title),
                         {"A Wizard of Earthsea", "Brewer's Dictionary of Phrase and Fable",
                          "Goldberg Variations", "Good Omens", "Good Omens (radio play)",
                          "Small Gods", "The Hobbit", "The Hobbit (audiobook)",
                          "The Left Hand of Darkness", "The Lord of the Rings", "Tubular Bells"});

    Selection byPrice(aLibrary.getItemClass());
    // Two orderBy calls give two keys: price descending, then title ascending among equal prices.
    byPrice.orderBy(byPrice["Price"], false);
    // Worked tie: at 9.99 the book Good Omens and the recording Good Omens (radio play) must come
    // out by title. The merge of the per-subclass answers has to honour the second key too.
    byPrice.orderBy(byPrice["Title"], true);
    anAccount.checkLines("every item by price, dearest first, equal prices by title",
                         lines(byPrice, pricedTitle),
                         {" 45.00  Brewer's Dictionary of Phrase and Fable",
                          " 30.00  The Hobbit (audiobook)", " 25.00  The Lord of the Rings",
                          " 14.00  Goldberg Variations", " 12.50  The Hobbit",
                          " 11.50  The Left Hand of Darkness", "  9.99  A Wizard of Earthsea",
                          "  9.99  Good Omens", "  9.99  Good Omens (radio play)",
                          "  8.99  Small Gods", "  8.99  Tubular Bells"});

    Selection recent(aLibrary.getItemClass());
    // >= includes items acquired on 1 January 2018 itself.
    recent.where(recent["Acquired"] >= day(2018, 1, 1));
    recent.orderBy(recent["Acquired"], false);
    // Breaks the 2020-01-20 tie: Good Omens before Small Gods.
    recent.orderBy(recent["Title"], true);
    anAccount.checkLines("items acquired since 2018, newest first", lines(recent, datedTitle),
                         {"2021-07-01  Good Omens (radio play)", "2020-01-20  Good Omens",
                          "2020-01-20  Small Gods", "2019-10-10  The Hobbit (audiobook)",
                          "2018-09-14  A Wizard of Earthsea",
                          "2018-09-14  The Left Hand of Darkness"});
}

void attributeConditions(LendingLibrary& aLibrary, Account& anAccount) {
    Selection thick(aLibrary.getBookClass());
    // && needs both: over 300 pages and a price under the double 20.0.
    thick.where(thick["Pages"] > 300 && thick["Price"] < 20.0);
    thick.orderBy(thick["Pages"], true);
    anAccount.checkLines("books of more than 300 pages under 20.00, shortest first",
                         lines(thick, [](Instance* anInstance) {
                             Book* book = static_cast<Book*>(anInstance);
                             return printed("%4d pages  %s", book->getPages(),
                                            nameOf(book).c_str());
                         }),
                         {" 304 pages  The Left Hand of Darkness", " 310 pages  The Hobbit",
                          " 412 pages  Good Omens"});

    Selection patterns(aLibrary.getItemClass());
    // In LIKE, % matches any run of characters and _ exactly one, so "Small G_ds" matches Small
    // Gods; || keeps items matching either pattern.
    patterns.where(patterns["Title"].like("Good%") || patterns["Title"].like("Small G_ds"));
    patterns.orderBy(patterns["Title"], true);
    anAccount.checkLines("items whose title is like \"Good%\" or \"Small G_ds\"",
                         lines(patterns, title),
                         {"Good Omens", "Good Omens (radio play)", "Small Gods"});

    // Texts compare byte by byte on the flat-file store, like included.
    Selection lowerCase(aLibrary.getItemClass());
    // The expected result is empty: titles spell "Hobbit" with a capital H, and case counts here.
    lowerCase.where(lowerCase["Title"].like("%hobbit%"));
    anAccount.checkLines("items whose title is like \"%hobbit%\" (case counts)",
                         lines(lowerCase, title), {});

    Selection lengthy(aLibrary.getRecordingClass());
    // 60u is unsigned like Minutes. Tubular Bells, at 49 minutes, qualifies only through its LP
    // format.
    lengthy.where(lengthy["Minutes"] >= 60u || lengthy["Format"] == "LP");
    // Longest first, with no second key, so equal lengths would come in the store's order.
    lengthy.orderBy(lengthy["Minutes"], false);
    anAccount.checkLines("recordings of an hour or more, or on LP, longest first",
                         lines(lengthy, [](Instance* anInstance) {
                             Recording* recording = static_cast<Recording*>(anInstance);
                             return printed("%3u min  %-6s  %s", recording->getMinutes(),
                                            static_cast<const char*>(recording->getFormat()),
                                            nameOf(recording).c_str());
                         }),
                         {"660 min  MP3-CD  The Hobbit (audiobook)",
                          "180 min  CD      Good Omens (radio play)",
                          " 49 min  LP      Tubular Bells"});

    Selection favourites(aLibrary.getRecordingClass());
    // 4.4f is a float literal, matching the float Rating.
    favourites.where(favourites["Rating"] > 4.4f);
    favourites.orderBy(favourites["Rating"], false);
    anAccount.checkLines("recordings rated above 4.4, best first",
                         lines(favourites, [](Instance* anInstance) {
                             Recording* recording = static_cast<Recording*>(anInstance);
                             return printed("%.1f  %s", recording->getRating(),
                                            nameOf(recording).c_str());
                         }),
                         {"4.8  Goldberg Variations", "4.5  Tubular Bells"});

    Selection reference(aLibrary.getItemClass());
    // Compares the boolean attribute with true.
    reference.where(reference["ReferenceOnly"] == true);
    anAccount.checkLines("items for use in the reading room only", lines(reference, title),
                         {"Brewer's Dictionary of Phrase and Fable"});

    Selection members(aLibrary.getMemberClass());
    // 0L and 100003UL match the long Fines and the unsigned long CardNumber. Bob qualifies by his
    // fines of 150, Dan by card 100004; card 100003 itself is excluded by the strict >.
    members.where(members["Fines"] > 0L || members["CardNumber"] > 100003UL);
    members.orderBy(members["Name"], true);
    anAccount.checkLines("members who owe fines, or whose card is newer than 100003",
                         lines(members, [](Instance* anInstance) {
                             Member* member = static_cast<Member*>(anInstance);
                             return printed("card %lu  fines %ld  %s", member->getCardNumber(),
                                            member->getFines(), nameOf(member).c_str());
                         }),
                         {"card 100002  fines 150  Bob Baker", "card 100004  fines 0  Dan Dorsey"});

    Selection longstanding(aLibrary.getMemberClass());
    // The strict < leaves out anyone who joined on 1 January 2022.
    longstanding.where(longstanding["Joined"] < day(2022, 1, 1));
    longstanding.orderBy(longstanding["Joined"], false);
    anAccount.checkLines("members who joined before 2022, most recent first",
                         lines(longstanding, title), {"Bob Baker", "Ann Archer"});
}

void associationConditions(LendingLibrary& aLibrary, Account& anAccount) {
    Selection overdue(aLibrary.getLoanClass());
    // An open loan whose due date lies before today() counts; the expected list assumes the day
    // the example is run with.
    overdue.where(overdue["Returned"] == false && overdue["Due"] < today());
    overdue.orderBy(overdue["Due"], true);
    anAccount.checkLines(printed("loans overdue on %s, longest overdue first",
                                 static_cast<const char*>(today().asString("%Y-%m-%d")))
                             .c_str(),
                         lines(overdue, describeLoan),
                         {"Ann Archer: Goldberg Variations, due 2024-05-08",
                          "Carol Carter: A Wizard of Earthsea, due 2024-05-18"});

    Pointer<Member> ann = findMember(aLibrary, "Ann Archer");
    Selection annsLoans(aLibrary.getLoanClass());
    // A condition on a partner: loans whose Member at the Borrowing association is Ann.
    annsLoans.where(annsLoans("Borrowing", "Member") == ann);
    annsLoans.orderBy(annsLoans["Lent"], true);
    anAccount.checkLines("Ann Archer's loans, oldest first", lines(annsLoans, describeLoan),
                         {"Ann Archer: Goldberg Variations, due 2024-05-08",
                          "Ann Archer: The Hobbit, due 2024-05-29"});

    Selection others(aLibrary.getLoanClass());
    // The name alone picks the role at which loans stand.
    others.where(others("Borrowing") != ann && others["Returned"] == false);
    others.orderBy(others["Lent"], true);
    anAccount.checkLines("everybody else's open loans, oldest first", lines(others, describeLoan),
                         {"Carol Carter: A Wizard of Earthsea, due 2024-05-18",
                          "Bob Baker: Good Omens, due 2024-06-09",
                          "Carol Carter: Small Gods, due 2024-06-12"});

    // A condition over an inner selection: items whose authors are among
    // the authors from England.
    Selection english(aLibrary.getAuthorClass());
    // The inner selection is not run here; it becomes part of the condition on items.
    english.where(english["Country"] == "England");
    Selection items(aLibrary.getItemClass());
    // Keeps items that have an author among the English authors, e.g. Good Omens.
    items.where(items("Authorship", "Authors") == english);
    items.orderBy(items["Title"], true);
    anAccount.checkLines("items by authors from England", lines(items, title),
                         {"Good Omens", "Good Omens (radio play)", "Small Gods", "The Hobbit",
                          "The Hobbit (audiobook)", "The Lord of the Rings", "Tubular Bells"});
}

}  // namespace

// Runs the three groups in order: sorting across kinds, attribute conditions, association
// conditions.
void search(LendingLibrary& aLibrary, Account& anAccount) {
    anAccount.chapter("Searching: conditions and sort orders");
    sortingAcrossKinds(aLibrary, anAccount);
    attributeConditions(aLibrary, anAccount);
    associationConditions(aLibrary, anAccount);
}
