// SystemNames.cpp: the tables of SystemNames.h, read on first use from the
// data of generator/system-names.txt, which the build hands in as one text
// a line (SystemNamesData.inc): the table, the name, what it is and where,
// separated by tabs.
#include <zelkor/generator/SystemNames.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace zelkor {

namespace {

// Each element is one line of the names data as a C string, with its fields separated by tabs.
const char* const kLines[] = {
#include "SystemNamesData.inc"
};

struct Tables {
  std::vector<SystemName> names;
  std::vector<SystemName> cNames;
  std::vector<SystemName> guards;
  std::vector<SystemName> instanceMembers;
  std::vector<SystemName> modelMembers;
  std::vector<SystemName> keywords;
  std::vector<const char*> headers;
  // The texts the entries point into; a deque keeps them where they are.
  std::deque<std::string> texts;
};

// aLine's fields, as far as it has them.
std::vector<std::string> fieldsOf(const char* aLine) {
  std::vector<std::string> fields;
  const char* start = aLine;
  // Splits at every tab up to the terminating NUL and keeps empty fields: "a\t\tb" gives "a", "",
  // "b", and a line with no tab gives one field.
  for (const char* at = aLine;; ++at) {
    if (*at == '\t' || *at == '\0') {
      fields.emplace_back(start, at);
      if (*at == '\0') break;
      start = at + 1;
    }
  }
  return fields;
}

Tables read() {
  Tables tables;
  // emplace_back at the end of a deque never moves the strings already stored, so every c_str
  // pointer handed out stays valid as long as the tables live.
  auto kept = [&](const std::string& aText) { return tables.texts.emplace_back(aText).c_str(); };
  for (const char* line : kLines) {
    const std::vector<std::string> fields = fieldsOf(line);
    // A line without exactly four fields is skipped, including a "headers" line, even though that
    // table uses only the name field.
    if (fields.size() != 4) continue;
    const std::string& table = fields[0];
    if (table == "headers") {
      tables.headers.push_back(kept(fields[1]));
      continue;
    }
    const SystemName entry{kept(fields[1]), kept(fields[2]), kept(fields[3])};
    // A line whose table is none of those below is read but dropped.
    if (table == "names") {
      tables.names.push_back(entry);
    } else if (table == "c-names") {
      tables.cNames.push_back(entry);
    } else if (table == "guards") {
      tables.guards.push_back(entry);
    } else if (table == "instance") {
      tables.instanceMembers.push_back(entry);
    } else if (table == "model") {
      tables.modelMembers.push_back(entry);
    } else if (table == "keywords") {
      tables.keywords.push_back(entry);
    }
  }
  auto byName = [](const SystemName& a, const SystemName& b) {
    return std::strcmp(a.name, b.name) < 0;
  };
  for (std::vector<SystemName>* each : {&tables.names, &tables.cNames, &tables.guards,
                                        &tables.instanceMembers, &tables.modelMembers,
                                        &tables.keywords}) {
    // The sort compares with strcmp, i.e. by byte value, so a binary search must compare the same
    // way. Duplicate names are kept.
    std::sort(each->begin(), each->end(), byName);
  }
  std::sort(tables.headers.begin(), tables.headers.end(),
            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  return tables;
}

const Tables& tables() {
  // theTables is never modified after it is built, so the pointers that viewOf hands out stay
  // valid for the rest of the program.
  static const Tables theTables = read();
  return theTables;
}

SystemNameTable viewOf(const std::vector<SystemName>& aTable) {
  // The view is a begin pointer and an end pointer into the vector's storage; an empty table gives
  // begin equal to end.
  return {aTable.data(), aTable.data() + aTable.size()};
}

}  // namespace

SystemNameTable systemNames() { return viewOf(tables().names); }
SystemNameTable cLibraryNames() { return viewOf(tables().cNames); }
SystemNameTable includeGuards() { return viewOf(tables().guards); }
WordTable hiddenHeaders() {
  const std::vector<const char*>& headers = tables().headers;
  return {headers.data(), headers.data() + headers.size()};
}
SystemNameTable instanceMembers() { return viewOf(tables().instanceMembers); }
SystemNameTable modelMembers() { return viewOf(tables().modelMembers); }
SystemNameTable compilerKeywords() { return viewOf(tables().keywords); }

}  // namespace zelkor
