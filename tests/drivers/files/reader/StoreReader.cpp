// StoreReader.cpp: a second program that opens a Library store on the
// flat-file driver, loaded by name, and prints what it holds, so tests can
// show that what one process committed is what another one reads.
//
//     kov_files_store_reader <path of database.kov> <user> <password>
//
// Exit code 0 with the account on standard output; 2 with the error on
// standard error when the store cannot be read.
#include "../LibraryDump.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database.kov> <user> <password>\n", argv[0]);
        return 2;
    }
    try {
        Library library;
        library.open("kovflsm13", argv[2], argv[3], argv[1], "");
        const std::string text = kovtest::dumpLibrary(library);
        library.close();
        std::fputs(text.c_str(), stdout);
        return 0;
    } catch (const Kov::Exception& e) {
        std::fprintf(stderr, "%s\n", e.asString());
        return 2;
    }
}
