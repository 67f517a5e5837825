// StoreWriter.cpp: a second program that writes a Library store on the
// flat-file driver, loaded by name, as the tests tell it on its standard
// input, so tests can run several writers on one store at once.
//
//     kov_files_store_writer <path of database.kov> <user> <password>
//
// Commands, one per line; each is answered with one line on standard
// output, flushed at once:
//   add <name>               a new Member, not yet committed: "added <id>"
//   rename <id> <name>       the Member's new name, not yet committed: "ok"
//   name <id>                the Member's name as this program reads it
//                            now, or "gone": "name <text>"
//   commit                   "committed", or "COMFAIL <message>"
//   burst <prefix> <ms> <mentor id>
//                            for that many milliseconds, commit one new
//                            Member after another, named <prefix>-<n> and
//                            mentored by the given Member, and answer each
//                            commit once it returned: "committed <id>
//                            <name>" (or "COMFAIL <message>"); then "done"
// Exit code 0 after the input ends; 2 with the error on standard error when
// the store cannot be opened.
#include "../LibraryModel.h"

#include <db/Exception.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void answer(const std::string& aLine) {
    std::fputs((aLine + "\n").c_str(), stdout);
    std::fflush(stdout);
}

Member* memberOf(Library& aLibrary, unsigned long anID) {
    return static_cast<Member*>(aLibrary.getInstance(anID, aLibrary.getMemberClass()));
}

std::string commit(Library& aLibrary) {
    try {
        aLibrary.commit();
        return "committed";
    } catch (const Kov::Exception& e) {
        return std::string(e.getCode()) + " " + static_cast<const char*>(e.getMessage());
    }
}

void burst(Library& aLibrary, const std::string& aPrefix, long aMilliseconds,
           unsigned long aMentor) {
    Pointer<Member> mentor(memberOf(aLibrary, aMentor));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMilliseconds);
    for (int n = 1; std::chrono::steady_clock::now() < end; ++n) {
        aLibrary.startTransaction();
        Member* member = static_cast<Member*>(aLibrary.getMemberClass()->newInstance());
        const std::string name = aPrefix + "-" + std::to_string(n);
        member->setName(name.c_str());
        member->setmentor(mentor);
        const unsigned long id = member->getObjectID();
        const std::string result = commit(aLibrary);
        answer(result == "committed" ? "committed " + std::to_string(id) + " " + name : result);
        if (n % 200 == 0) aLibrary.garbageCollect();
    }
    answer("done");
}

void run(Library& aLibrary, const std::string& aLine) {
    std::istringstream words(aLine);
    std::string command;
    words >> command;
    if (command == "add") {
        std::string name;
        words >> name;
        Member* member = static_cast<Member*>(aLibrary.getMemberClass()->newInstance());
        member->setName(name.c_str());
        answer("added " + std::to_string(member->getObjectID()));
    } else if (command == "rename") {
        unsigned long id;
        std::string name;
        words >> id >> name;
        Member* member = memberOf(aLibrary, id);
        if (member == nullptr) return answer("gone");
        member->setName(name.c_str());
        answer("ok");
    } else if (command == "name") {
        unsigned long id;
        words >> id;
        Member* member = memberOf(aLibrary, id);
        if (member != nullptr) member->refresh();
        answer(member == nullptr || member->isRemoved()
                   ? "gone"
                   : "name " + std::string(static_cast<const char*>(member->getName())));
    } else if (command == "commit") {
        answer(commit(aLibrary));
    } else if (command == "burst") {
        std::string prefix;
        long milliseconds;
        unsigned long mentor;
        words >> prefix >> milliseconds >> mentor;
        burst(aLibrary, prefix, milliseconds, mentor);
    } else {
        answer("unknown command " + command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database.kov> <user> <password>\n", argv[0]);
        return 2;
    }
    Library library;
    try {
        library.open("kovflsm13", argv[2], argv[3], argv[1], "");
    } catch (const Kov::Exception& e) {
        std::fprintf(stderr, "%s\n", e.asString());
        return 2;
    }
    answer("open");
    std::string line;
    while (std::getline(std::cin, line)) {
        try {
            run(library, line);
        } catch (const Kov::Exception& e) {
            answer(std::string("error ") + e.asString());
        }
    }
    library.close();
    return 0;
}
