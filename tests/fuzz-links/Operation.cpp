// Operation.cpp: the text form of operations and the seeded draw.
#include "Operation.h"

#include <sstream>

namespace fuzzlinks {

namespace {

// One row per kind: the name is the word used in the text form, and kindName and parse both scan
// this one table, so a row added here is printed and parsed alike.
struct KindInfo {
    Kind kind;
    const char* name;
    // How often the draw takes it, against the others.
    int weight;
};

// The weights add up to 103, so Link at 22 comes about once in five draws; Retry has weight 0 and
// so comes only from the refusal branch of Draw::next.
constexpr KindInfo kKinds[] = {
    {Kind::Make, "make", 8},         {Kind::SetValue, "set", 12},
    {Kind::Link, "link", 22},        {Kind::Unlink, "unlink", 10},
    {Kind::Remove, "remove", 5},     {Kind::Commit, "commit", 14},
    {Kind::Rollback, "rollback", 2}, {Kind::Refresh, "refresh", 6},
    {Kind::SelectAll, "select", 4},  {Kind::SelectWhere, "where", 5},
    {Kind::Lookup, "lookup", 4},     {Kind::Read, "read", 8},
    {Kind::Forget, "forget", 2},     {Kind::Reopen, "reopen", 1},
    {Kind::Retry, "retry", 0},
};

// The classes, as the programs count them (see Program.cpp).
constexpr uint32_t kClasses = 5;

}  // namespace

const char* kindName(Kind aKind) {
    for (const KindInfo& info : kKinds) {
        if (info.kind == aKind) return info.name;
    }
    return "?";
}

std::string Operation::text() const {
    std::ostringstream out;
    out << "P" << program << " " << kindName(kind) << " " << a << " " << b << " " << c;
    return out.str();
}

bool Operation::parse(const std::string& aLine, Operation& anOperation) {
    std::istringstream in(aLine);
    char p = 0;
    std::string name;
    Operation parsed;
    // For "P2 link 4 7 9", p takes 'P' and program takes 2. The result reaches anOperation only
    // once the name matches, so a failed parse leaves it as it was; text after c is ignored.
    if (!(in >> p >> parsed.program >> name >> parsed.a >> parsed.b >> parsed.c) || p != 'P') {
        return false;
    }
    for (const KindInfo& info : kKinds) {
        if (name == info.name) {
            parsed.kind = info.kind;
            anOperation = parsed;
            return true;
        }
    }
    return false;
}

Draw::Draw(uint64_t aSeed, int aPrograms) : myRandom(aSeed), myPrograms(aPrograms) {
    // Program 0 makes ten objects, classes 0 to 4 twice over, with b and c set to the loop count.
    for (uint32_t each = 0; each < 2 * kClasses; ++each) {
        myStart.push_back({0, Kind::Make, each % kClasses, each, each});
    }
    myStart.push_back({0, Kind::Commit, 0, 0, 0});
    for (int program = 0; program < aPrograms; ++program) {
        for (uint32_t each = 0; each < kClasses; ++each) {
            myStart.push_back({program, Kind::SelectAll, each, 0, 0});
        }
    }
}

Operation Draw::next(const std::vector<bool>& aRefusedLast) {
    // The start list is handed out first, one operation per call, whatever aRefusedLast says.
    if (myStarted < myStart.size()) return myStart[myStarted++];
    Operation operation;
    operation.program = static_cast<int>(myRandom() % static_cast<uint64_t>(myPrograms));
    operation.a = static_cast<uint32_t>(myRandom());
    operation.b = static_cast<uint32_t>(myRandom());
    operation.c = static_cast<uint32_t>(myRandom());
    // aRefusedLast is indexed by program and needs at least myPrograms entries; 7 of the 10 values
    // give a Retry.
    if (aRefusedLast[operation.program] && myRandom() % 10 < 7) {
        operation.kind = Kind::Retry;
        return operation;
    }
    int total = 0;
    for (const KindInfo& info : kKinds) total += info.weight;
    // A cumulative walk: pick 25 passes Make (25-8=17) and SetValue (17-12=5), then 5 < 22 chooses
    // Link.
    int pick = static_cast<int>(myRandom() % static_cast<uint64_t>(total));
    for (const KindInfo& info : kKinds) {
        if (pick < info.weight) {
            operation.kind = info.kind;
            break;
        }
        pick -= info.weight;
    }
    return operation;
}

}  // namespace fuzzlinks
