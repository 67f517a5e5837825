// TimestampText.cpp: writing a timestamp as text and reading it back.
//
// asString walks the format once, left to right, and appends each
// directive's text to the output; inserted text is never looked at again, so
// a day or month name that contains "%" comes out as written.
//
// parseString reads the fields in format order but does not set the date
// field by field: set one by one, a day of 31 read while the timestamp is in
// February would run into March before the month is read.  It collects the
// day, month and year read so far and composes the date from them (and from
// the timestamp's own fields for the parts the format does not name).  The
// time of day is set as it is read.  Before an error is raised the date read
// so far is set, so the fields read before the error keep their values.
#include <db/Exception.h>
#include <db/Timestamp.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Kov {

namespace {

void appendPadded(std::string& anOut, int aNumber) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", aNumber);
    anOut += digits;
}

void appendText(std::string& anOut, const String& aText) {
    anOut += static_cast<const char*>(aText);
}

// The number in the aWidth characters of aText from aPosition, read as
// String::parseInt reads; characters past the end of the text are not read,
// and a field that starts past it reads as 0.
int readNumber(const char* aText, long aTextLength, long aPosition, int aWidth) {
    if (aPosition >= aTextLength) return 0;
    char field[8] = {};
    long available = aTextLength - aPosition;
    std::memcpy(field, aText + aPosition, aWidth < available ? aWidth : available);
    return String(field).parseInt();
}

// The date a parse is composing: what the format named, and the timestamp's
// own year, month and date number for what it did not.
class ParsedDate {
public:
    explicit ParsedDate(const Timestamp& aStart)
        : myYear(aStart.getYear()), myMonth(aStart.getMonth()), myDate(aStart.getDate()) {}

    void setYear(int aYear) { myYear = aYear, myRead = true; }
    void setMonth(int aMonth) { myMonth = aMonth, myRead = true; }
    void setDate(int aDate) { myDate = aDate, myRead = true; }

    // Sets the composed date on aTimestamp, keeping its time of day; a date
    // number past the end of its month runs into the next month.  Nothing
    // changes when no date field has been read.
    void applyTo(Timestamp& aTimestamp) const {
        if (!myRead) return;
        aTimestamp.setAllDays(Timestamp(myYear, myMonth, myDate, 0, 0, 0).getAllDays());
    }

private:
    int myYear;
    int myMonth;
    int myDate;
    bool myRead = false;
};

}  // namespace

String Timestamp::getPaddedString(int aNumber) const {
    std::string text;
    appendPadded(text, aNumber);
    return String(text.c_str());
}

String Timestamp::asString(const char* aFormat) const {
    const char* format = aFormat ? aFormat : "";
    std::string out;
    std::size_t i = 0;
    while (format[i] != '\0') {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        switch (format[i + 1]) {
            case 'a': appendText(out, getShortDayName(getDayOfTheWeek())); break;
            case 'A': appendText(out, getLongDayName(getDayOfTheWeek())); break;
            case 'b': appendText(out, getShortMonthName(getMonth())); break;
            case 'B': appendText(out, getLongMonthName(getMonth())); break;
            case 'd': appendPadded(out, getDate()); break;
            case 'H': appendPadded(out, getHour()); break;
            case 'm': appendPadded(out, getMonth()); break;
            case 'M': appendPadded(out, getMinute()); break;
            case 'S': appendPadded(out, getSecond()); break;
            case 'w': appendPadded(out, getDayOfTheWeek()); break;
            case 'Y': appendPadded(out, getYear()); break;
            case '%':
                // A doubled percent sign stays doubled.
                out += "%%";
                break;
            default:
                // Not a directive (or a "%" at the very end): the "%" is
                // plain text and the character after it is read as usual.
                out += '%';
                i += 1;
                continue;
        }
        i += 2;
    }
    return String(out.c_str());
}

void Timestamp::parseString(const char* aText, const char* aFormat) {
    const char* text = aText ? aText : "";
    const char* format = aFormat ? aFormat : "";
    const long textLength = static_cast<long>(std::strlen(text));
    const long formatLength = static_cast<long>(std::strlen(format));

    ParsedDate date(*this);
    auto raise = [&](const char* aMessage) {
        date.applyTo(*this);
        Exception(Exception::Error, "E_TSPARSE", "Timestamp::assignFormat", aMessage).handle();
    };
    auto findPercent = [&](long aFrom) -> long {
        if (aFrom >= formatLength) return -1;
        const char* found = std::strchr(format + aFrom, '%');
        return found ? found - format : -1;
    };
    auto monthName = [&](const ValVector<String>& aTable, long& aPosition,
                         const char* aMessage) {
        int length = 0;
        int month =
            aPosition <= textLength ? findNameAtStartOf(aTable, text + aPosition, length) : 0;
        if (month == 0) {
            raise(aMessage);
        } else {
            date.setMonth(month);
        }
        aPosition += length;
    };

    // The text before the first directive stands in aText one for one.
    long f = findPercent(0);
    long t = f;
    // A number field of aWidth digits at t; t moves past it.
    auto number = [&](int aWidth) {
        int value = readNumber(text, textLength, t, aWidth);
        t += aWidth;
        return value;
    };
    while (f != -1) {
        // A directive is two characters of the format.
        long directiveLength = 2;
        switch (format[f + 1]) {
            case 'b':
                monthName(shortMonthName, t, "indicated short month name not found");
                break;
            case 'B':
                monthName(longMonthName, t, "indicated long month name not found");
                break;
            case 'd': {
                int day = number(2);
                if (day == 0) raise("indicated day of month is invalid");
                // Reached with 0 only when a handler returned: the day before
                // the first, the last of the previous month.
                date.setDate(day);
                break;
            }
            case 'm': {
                int month = number(2);
                if (month == 0 || month > 12) raise("indicated month is invalid");
                // After a handler returned, month 0 means January and a month
                // above 12 leaves the month as it was.
                if (month <= 12) date.setMonth(month);
                break;
            }
            case 'H':
                setHour(number(2));
                break;
            case 'M':
                setMinute(number(2));
                break;
            case 'S':
                setSecond(number(2));
                break;
            case 'Y':
                date.setYear(number(4));
                break;
            default:
                // Not a field (day names, "%%", anything else): the "%" is a
                // plain character and the search goes on after it.
                directiveLength = 1;
                t += 1;
                break;
        }
        f += directiveLength;
        // Literal characters up to the next directive are skipped one for one.
        long next = findPercent(f);
        if (next == -1) break;
        t += next - f;
        f = next;
    }
    date.applyTo(*this);
}

}  // namespace Kov
