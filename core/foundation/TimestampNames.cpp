// TimestampNames.cpp: the process-wide day and month name tables.
//
// The tables are shared by every thread, while a String's sharer count is a
// plain number that only one thread may change at a time.  So a table String
// is never copied out or shared in: names enter a table as text (a fresh
// buffer made under the lock) and leave it as text (the getters build a new
// String from the characters, under the lock).  Every reader and writer
// holds myMutex, so a table is never read while it is being replaced.
#include <db/Timestamp.h>

#include <cstring>

namespace Kov {

// Definition order matters: the lock and the tables are constructed before
// the initializer that fills them.
Mutex Timestamp::myMutex;
ValVector<String> Timestamp::longMonthName(10, 10);
ValVector<String> Timestamp::shortMonthName(10, 10);
ValVector<String> Timestamp::longDayName(10, 10);
ValVector<String> Timestamp::shortDayName(10, 10);
TimestampInitializer TimestampInitializer::instance;

namespace {

template <int N>
void fill(ValVector<String>& aTable, const char* const (&aNames)[N]) {
    for (const char* name : aNames) aTable.add(String(name));
}

// Each takes the tables' lock for the whole of its work.
void replaceWithTexts(Mutex& aLock, ValVector<String>& aTable, const ValVector<String>& aNames) {
    MutexGuard guard(aLock);
    aTable.clear();
    for (int i = 0; i < aNames.size(); ++i) {
        aTable.add(String(static_cast<const char*>(aNames[i])));
    }
}

String textAt(Mutex& aLock, const ValVector<String>& aTable, int n) {
    MutexGuard guard(aLock);
    if (n < 1 || n > aTable.size()) return String();
    return String(static_cast<const char*>(aTable[n - 1]));
}

int numberOf(Mutex& aLock, const ValVector<String>& aTable, const String& aName) {
    MutexGuard guard(aLock);
    for (int i = 0; i < aTable.size(); ++i) {
        if (aTable[i] == aName) return i + 1;
    }
    return 0;
}

}  // namespace

TimestampInitializer::TimestampInitializer() {
    static const char* const longMonths[] = {
        "Januari", "Februari", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    static const char* const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const longDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saterday", "Sunday"};
    static const char* const shortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

    MutexGuard guard(Timestamp::myMutex);
    fill(Timestamp::longMonthName, longMonths);
    fill(Timestamp::shortMonthName, shortMonths);
    fill(Timestamp::longDayName, longDays);
    fill(Timestamp::shortDayName, shortDays);
}

void Timestamp::setLongMonthNames(const ValVector<String>& aNames) {
    replaceWithTexts(myMutex, longMonthName, aNames);
}

void Timestamp::setShortMonthNames(const ValVector<String>& aNames) {
    replaceWithTexts(myMutex, shortMonthName, aNames);
}

void Timestamp::setLongDayNames(const ValVector<String>& aNames) {
    replaceWithTexts(myMutex, longDayName, aNames);
}

void Timestamp::setShortDayNames(const ValVector<String>& aNames) {
    replaceWithTexts(myMutex, shortDayName, aNames);
}

String Timestamp::getLongMonthName(int n) { return textAt(myMutex, longMonthName, n); }

String Timestamp::getShortMonthName(int n) { return textAt(myMutex, shortMonthName, n); }

String Timestamp::getLongDayName(int n) { return textAt(myMutex, longDayName, n); }

String Timestamp::getShortDayName(int n) { return textAt(myMutex, shortDayName, n); }

int Timestamp::parseLongMonthName(const String& aName) {
    return numberOf(myMutex, longMonthName, aName);
}

int Timestamp::parseShortMonthName(const String& aName) {
    return numberOf(myMutex, shortMonthName, aName);
}

int Timestamp::parseLongDayName(const String& aName) {
    return numberOf(myMutex, longDayName, aName);
}

int Timestamp::parseShortDayName(const String& aName) {
    return numberOf(myMutex, shortDayName, aName);
}

int Timestamp::findNameAtStartOf(const ValVector<String>& aTable, const char* aText,
                                 int& aLength) {
    MutexGuard guard(myMutex);
    const std::size_t available = std::strlen(aText);
    for (int i = 0; i < aTable.size(); ++i) {
        const char* name = aTable[i];
        const std::size_t length = std::strlen(name);
        if (length <= available && std::memcmp(aText, name, length) == 0) {
            aLength = static_cast<int>(length);
            return i + 1;
        }
    }
    aLength = 0;
    return 0;
}

}  // namespace Kov
