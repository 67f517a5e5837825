// StoredVersion.cpp: the texts of a version that could not be read, and of
// a driver's text as a cause.
#include "core/engine/schema/StoredVersion.h"

#include <string>

namespace Kov {

namespace {

// The severity prefixes of an exception's full text (Exception::asString).
const char* const theSeverityPrefixes[] = {"FATAL ERROR IN ", "ERROR IN ", "WARNING IN "};

}  // namespace

String unreadableVersionText(DBDriver* aDriver, const String& aRecord) {
    const String cause = driverCause(aDriver->getErrorMessage());
    String text = "The store's " + aRecord + " could not be read";
    if (cause.size() > 0) text += ": " + cause;
    return text;
}

String driverCause(const String& aText) {
    std::string text = static_cast<const char*>(aText);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (const char* prefix : theSeverityPrefixes) {
        if (text.rfind(prefix, 0) != 0) continue;
        // "<prefix><context> [<code>] <message>"
        const std::size_t context = std::string(prefix).size();
        const std::size_t open = text.find(" [", context);
        const std::size_t close = open == std::string::npos ? open : text.find("] ", open);
        if (close == std::string::npos) break;
        const std::string code = text.substr(open + 2, close - open - 2);
        const std::string where = text.substr(context, open - context);
        text = text.substr(close + 2) + " (" + code + " " + where + ")";
        break;
    }
    return text.c_str();
}

}  // namespace Kov
