// A tour of the core library's foundation classes, as an application sees
// them through <db/lib.h>: text, dates, byte buffers, containers, errors with
// an application's own handler, and the test harness.  Each section prints
// what it does and what came out, so the output reads as a short account.
// The program exits with 0 when every result was as expected.
#include <db/lib.h>

#include <cstdio>

namespace {

int surprises = 0;

void heading(const char* aTitle) { std::printf("\n== %s ==\n", aTitle); }

// Prints a result and notes it when it is not what the tour expects.
void show(const char* aWhat, const String& aResult, const char* anExpected) {
    const bool asExpected = aResult == anExpected;
    if (!asExpected) ++surprises;
    std::printf("  %-34s %s%s\n", aWhat, static_cast<const char*>(aResult),
                asExpected ? "" : "   <-- unexpected");
}

void tourOfStrings() {
    heading("String");
    String greeting = "Hello";
    String copy = greeting;  // shares the buffer; no text is copied
    copy += ", world";       // the copy gets a buffer of its own
    show("a copy, then +=", copy, "Hello, world");
    show("the original is unchanged", greeting, "Hello");
    show("toUpper", copy.toUpper(), "HELLO, WORLD");
    show("replaceAll(\"o\", \"0\")", copy.replaceAll("o", "0"), "Hell0, w0rld");
    show("after(\", \")", copy.after(", "), "world");

    String number;
    number.assignFormat("%d items at %.2f", 3, 1.5);
    show("assignFormat", number, "3 items at 1.50");
    show("parseInt of \"  42 apples\"", String(String("  42 apples").parseInt()), "42");
    show("parseUnsigned of \"-1\"", String(String("-1").parseUnsigned()), "4294967295");
    show("hash of \"abcd\"", String(String::hash("abcd")), "1165741572");
}

void tourOfTimestamps() {
    heading("Timestamp");
    Timestamp release(2001, 3, 5, 14, 7, 9);
    show("a fixed moment", release.asString("%A, %d %B %Y %H:%M:%S"),
         "Monday, 05 March 2001 14:07:09");

    Timestamp later = release;
    later.addMonths(11);
    later.addDays(1);
    show("11 months and a day later", later.asString("%a %d %b %Y"), "Wed 06 Feb 2002");
    show("seconds in between", String(later - release), "29203200");

    Timestamp parsed = release;
    parsed.parseString("31.01.2001", "%d.%m.%Y");
    show("parse \"31.01.2001\" (%d.%m.%Y)", parsed.asString("%d %B %Y, %H:%M"),
         "31 Januari 2001, 14:07");

    Timestamp now;
    std::printf("  %-34s %s\n", "the clock says", static_cast<const char*>(now.asString("%Y-%m-%d %H:%M:%S")));
}

void tourOfBlobs() {
    heading("Blob");
    const unsigned char header[] = {0x4b, 0x4f, 0x56, 0x00};
    Blob blob(header, sizeof header);
    Blob shared = blob;  // the same bytes, counted
    const char tail[] = "data";
    shared.addData(tail, 4);  // changing it gives it bytes of its own
    show("size of the original", String(blob.size()), "4");
    show("size after addData", String(shared.size()), "8");
    show("the two still equal?", shared == blob ? "yes" : "no", "no");
    show("empty equals zero bytes?", Blob() == Blob(header, 0) ? "yes" : "no", "no");
}

void tourOfContainers() {
    heading("Containers");
    const String sentence = "the cat saw the dog and the dog saw the cat";

    // split gives a vector of pieces; a table counts them by word.
    ValVector<String> words = sentence.split(" ");
    show("words in the sentence", String(words.size()), "11");

    ValValHashtable<String, int> counts(&String::hash, 5, 5);
    ValVectorIterator<String> word(words);
    while (word.next()) {
        int count = 0;
        counts.get(word.value(), count);
        counts.set(word.value(), count + 1);
    }
    // The order is the tables' bucket order: fixed by String::hash.
    String tally;
    ValValHashtableIterator<String, int> entry(counts);
    while (entry.next()) {
        if (tally.size() > 0) tally += ", ";
        tally += entry.key() + "=" + String(entry.value());
    }
    show("counted, in bucket order", tally, "saw=2, the=4, cat=2, dog=2, and=1");

    // Lists keep insertion order; a PtrList points to objects it does not own.
    ValList<unsigned long> ids;
    for (unsigned long id : {17ul, 4ul, 4242ul}) ids.add(id);
    ids.insert(1ul, 0);
    String idText;
    ValListIterator<unsigned long> id(ids);
    while (id.next()) idText += String(id.value()) + " ";
    show("object ids, 1 inserted in front", idText, "1 17 4 4242 ");

    PtrList<String> articles;
    for (int i = 0; i < words.size(); ++i)
        if (words[i] == "the") articles.add(&words[i]);
    show("pointers to \"the\" in the vector", String(articles.size()), "4");
    articles.clear();  // the words themselves stay in the vector
    show("after clear, the vector keeps", String(words.size()), "11");
}

// An application's own handler: it logs everything, lets warnings pass and
// throws the rest so that callers can catch them as Kov::Exception.
int loggedWarnings = 0;

void applicationHandler(Exception& anException) {
    std::printf("  [handler] %s\n", anException.asString());
    if (anException.getSeverity() == Exception::Warning) {
        ++loggedWarnings;
        return;
    }
    throw Exception(anException);
}

void tourOfExceptions() {
    heading("Exception");
    Exception::setExceptionHandler(&applicationHandler);

    Exception(Exception::Warning, "W_TOUR", "Tour::exceptions", "a warning goes on").handle();
    show("warnings logged", String(loggedWarnings), "1");

    try {
        Timestamp date(2001, 1, 1, 0, 0, 0);
        date.parseString("31.xx.2001", "%d.%m.%Y");
        show("a bad month was accepted", "yes", "no");
    } catch (const Exception& e) {
        show("caught the parse error, code", e.getCode(), "E_TSPARSE");
    }
    Exception::setExceptionHandler(nullptr);  // the default one again
}

// Tests an application might write with the library's harness.
class StringTest : public Test {
public:
    StringTest() : Test("String basics") {}

    void run() override {
        startTest("split");
        ValVector<String> parts = String("a,b,,c").split(",");
        verify(parts.size() == 4);
        verify(parts[2] == "");
        endTest();

        startTest("compare");
        verify(String("abc") < "abd");
        verify(String("ABC").compareCaseInsensitive("abc") == 0);
        endTest();
    }
};

class FailingOnPurpose : public Test {
public:
    FailingOnPurpose() : Test("An error escaping a test (on purpose)") {}

    void run() override {
        startTest("dates");
        verify(Timestamp(2004, 2, 29, 0, 0, 0).inLeapYear());
        endTest();
        Exception(Exception::Error, "E_TOUR", "FailingOnPurpose::run", "stopped here").handle();
    }
};

void tourOfTheHarness() {
    heading("Test harness");
    StringTest passing;
    FailingOnPurpose failing;
    if (!passing.start()) ++surprises;
    if (failing.start()) ++surprises;  // this one is meant to fail
}

}  // namespace

int main() {
    std::printf("A tour of the Kov foundation classes\n");
    tourOfStrings();
    tourOfTimestamps();
    tourOfBlobs();
    tourOfContainers();
    tourOfExceptions();
    tourOfTheHarness();
    std::printf("\n%s\n", surprises == 0 ? "Every result was as expected."
                                         : "Some results were unexpected (marked above).");
    return surprises == 0 ? 0 : 1;
}
