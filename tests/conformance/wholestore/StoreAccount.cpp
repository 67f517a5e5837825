// StoreAccount.cpp: an account's questions and its text form.
//
// The text form: one line per object, "O id class score", then its note on
// a line of its own (a note may hold blanks), then one line per end,
// "E id key ids...".  An entry without a class is written with class "-".
// A problem is a line "P text".
#include "StoreAccount.h"

#include <sstream>

namespace wholestore {

bool StoreAccount::holds(unsigned long anID) const {
    auto found = objects.find(anID);
    return found != objects.end() && !found->second.className.empty();
}

std::string StoreAccount::nameOf(unsigned long anID) const {
    auto found = objects.find(anID);
    if (found == objects.end() || found->second.className.empty()) {
        return "object " + std::to_string(anID);
    }
    return found->second.className + " " + std::to_string(anID);
}

std::string StoreAccount::text() const {
    std::ostringstream out;
    for (const auto& [id, object] : objects) {
        out << "O " << id << " " << (object.className.empty() ? "-" : object.className) << " "
            << object.score << "\n"
            << object.note << "\n";
        for (const auto& [key, ids] : object.ends) {
            out << "E " << id << " " << key;
            for (unsigned long partner : ids) out << " " << partner;
            out << "\n";
        }
    }
    for (const std::string& problem : problems) out << "P " << problem << "\n";
    return out.str();
}

bool StoreAccount::parse(const std::string& aText, StoreAccount& anAccount) {
    anAccount = StoreAccount();
    std::istringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) return false;
        std::istringstream fields(line.substr(1));
        if (line[0] == 'O') {
            unsigned long id = 0;
            StoredObject object;
            if (!(fields >> id >> object.className >> object.score)) return false;
            if (object.className == "-") object.className.clear();
            if (!std::getline(in, object.note)) return false;
            anAccount.objects[id] = object;
        } else if (line[0] == 'E') {
            unsigned long id = 0;
            std::string key;
            if (!(fields >> id >> key)) return false;
            std::vector<unsigned long>& ids = anAccount.objects[id].ends[key];
            unsigned long partner = 0;
            while (fields >> partner) ids.push_back(partner);
        } else if (line[0] == 'P') {
            anAccount.problems.push_back(line.size() > 2 ? line.substr(2) : "");
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace wholestore
