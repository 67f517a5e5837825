// ModuleSource.cpp: writing a design's module.
#include "ModuleSource.h"

#include "Random.h"

#include <zelkor/generator/DesignView.h>
#include <zelkor/model/Members.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

namespace fuzzdesigns {

namespace {

// Copies the text through String's conversion to const char*.
std::string str(const String& aText) { return static_cast<const char*>(aText); }

// The C and C++ library headers an application includes before the
// generated ones.
const char* const kLibraryHeaders[] = {
    "cassert", "cctype",  "cerrno",   "cfenv",   "cfloat",  "cinttypes", "climits", "clocale",
    "cmath",   "csetjmp", "csignal",  "cstdarg", "cstddef", "cstdint",   "cstdio",  "cstdlib",
    "cstring", "ctime",   "cuchar",   "cwchar",  "cwctype", "algorithm", "map",     "string",
    "vector",  "memory",  "iostream", "fstream", "sstream", "functional"};

// line starts with the class's own index and then lists each superclass up the chain, so line[0]
// is always the class itself.
struct ClassInfo {
    ZKClass* source;
    std::string name;
    bool concrete;
    std::vector<int> line;  // itself, then the classes above it
};

// An association end as a member of its holder class.
struct End {
    int holder;  // class index
    std::string name;
    bool many;
    int partner;  // class index
    std::string association;
};

// from and to index myObjects, not myClasses.
struct Link {
    int from;  // object indices: from holds `to` through the first end
    int to;
};

class Writer {
public:
    // The steps must run in this order. Lines need every class indexed first, objects need
    // concreteness, and links need the ends. For example, concrete A and B with an abstract C give
    // the objects [A, A, B, B].
    Writer(ZKModel* aModel, std::uint64_t aSeed) : myModel(aModel), myRandom(aSeed * 7919 + 13) {
        for (ZKClass* klass : zelkor::inCreationOrder(aModel->getClasses())) {
            myClasses.push_back({klass, str(klass->getName()), !klass->getAbstract(), {}});
        }
        for (int i = 0; i < count(myClasses); ++i) {
            // A superclass missing from the model's classes is recorded as -1 by indexOf.
            for (ZKClass* at = myClasses[i].source; at != nullptr; at = at->getSuperClass()) {
                myClasses[i].line.push_back(indexOf(at));
            }
        }
        for (int i = 0; i < count(myClasses); ++i) {
            if (!myClasses[i].concrete) continue;
            // Two objects per concrete class let an association between a class and itself link
            // two distinct objects.
            for (int k = 0; k < 2; ++k) myObjects.push_back(i);
        }
        collectEnds();
        // Ends come in pairs, so myLinks[k] holds the links of the ends 2k and 2k+1.
        for (int a = 0; a + 1 < count(myEnds); a += 2) myLinks.push_back(linksOf(a));
    }

    // myChecks is streamed at the end, after writeReadBack has counted it, so the checks must be
    // written before this statement reaches it.
    std::string source(const std::string& aModelHeader) {
        std::ostringstream out;
        for (const char* header : kLibraryHeaders) out << "#include <" << header << ">\n";
        out << "\n#include \"" << aModelHeader << "\"\n";
        out << "#include <tests/zelkor/fuzz-designs/DesignModule.h>\n\nnamespace {\n\n";
        out << "using zz_fz_Model = " << str(myModel->getName()) << ";\n";
        out << "const int zz_fz_count = " << count(myObjects) << ";\n";
        // At least one element, so a design with no concrete class still yields a valid array.
        out << "unsigned long zz_fz_ids[" << std::max(1, count(myObjects)) << "];\n\n";
        writeStore(out);
        writeReadBack(out);
        writeSelect(out);
        out << "Kov::Model* zz_fz_make() { return new zz_fz_Model(); }\n"
               "void zz_fz_destroy(Kov::Model* aModel) { delete aModel; }\n\n"
               "}  // namespace\n\n"
               "extern \"C\" __attribute__((visibility(\"default\"))) const "
               "fuzzdesigns::DesignModule* kov_fuzz_design_module() {\n"
               "  static const fuzzdesigns::DesignModule zz_fz_module{zz_fz_make, "
               "zz_fz_destroy, zz_fz_store, zz_fz_readBack, zz_fz_select, "
            << myChecks << "};\n  return &zz_fz_module;\n}\n";
        return out.str();
    }

private:
    template <class T>
    static int count(const std::vector<T>& someItems) {
        return static_cast<int>(someItems.size());
    }

    int indexOf(ZKClass* aClass) const {
        for (int i = 0; i < count(myClasses); ++i) {
            if (myClasses[i].source == aClass) return i;
        }
        return -1;
    }

    // True when anAbove is aClass itself or any class above it. If D derives from B,
    // isAtOrBelow(D, B) holds but isAtOrBelow(B, D) does not.
    bool isAtOrBelow(int aClass, int anAbove) const {
        const std::vector<int>& line = myClasses[aClass].line;
        return std::find(line.begin(), line.end(), anAbove) != line.end();
    }

    // The ends of each association, two by two, first the member of the
    // first class that holds it.
    void collectEnds() {
        // The map groups ends by association name, and order keeps the first-seen sequence, which
        // the map's sorted iteration would lose.
        std::map<std::string, std::vector<End>> byAssociation;
        std::vector<std::string> order;
        for (int i = 0; i < count(myClasses); ++i) {
            for (const zelkor::DesignMember& member : zelkor::membersOf(myClasses[i].source)) {
                if (member.attribute) continue;
                std::string association = str(member.association);
                if (byAssociation[association].empty()) order.push_back(association);
                byAssociation[association].push_back(
                    {i, str(member.name), member.many, indexOf(member.partner), association});
            }
        }
        for (const std::string& association : order) {
            const std::vector<End>& ends = byAssociation[association];
            // Associations with other than exactly two ends get no ends and no links.
            if (ends.size() != 2) continue;
            myEnds.push_back(ends[0]);
            myEnds.push_back(ends[1]);
        }
    }

    // Links through the end pair at aFirst: pairs of objects that may
    // stand at its ends, each end's object taking no more partners than
    // it holds, no object linked with itself.
    std::vector<Link> linksOf(int aFirst) {
        const End& first = myEnds[static_cast<std::size_t>(aFirst)];
        const End& second = myEnds[static_cast<std::size_t>(aFirst) + 1];
        std::vector<int> holders;
        std::vector<int> partners;
        for (int o = 0; o < count(myObjects); ++o) {
            // One object can be a candidate for both ends, which is why from == to is refused
            // below.
            if (isAtOrBelow(myObjects[o], first.holder)) holders.push_back(o);
            if (isAtOrBelow(myObjects[o], first.partner)) partners.push_back(o);
        }
        std::vector<Link> links;
        if (holders.empty() || partners.empty()) return links;
        // Rejected attempts are not retried, so an association can end up with fewer links than
        // attempts, even none.
        for (int attempt = myRandom.between(1, 4); attempt > 0; --attempt) {
            Link link{myRandom.pick(holders), myRandom.pick(partners)};
            bool fits = link.from != link.to;
            for (const Link& made : links) {
                // A candidate is refused when its holder already has a partner through a single
                // first end, when the same pair already exists, or when its partner is already
                // held through a single second end. With both ends single, links 0→2 and 1→2
                // cannot coexist.
                if ((made.from == link.from && (!first.many || made.to == link.to)) ||
                    (made.to == link.to && !second.many)) {
                    fits = false;
                }
            }
            if (fits) links.push_back(link);
        }
        return links;
    }

    // The value of anAttribute on object anObject, as C++ of its type.
    std::string value(ZKAttribute* anAttribute, int anObject, int anAttributeNumber) const {
        // The value depends only on the object and attribute numbers, so the store and read back
        // write the same literal. For object 2 and attribute 3, v is 84, giving "-84" for int,
        // "40084u" for unsigned int and "84.5f" for float.
        const int v = anObject * 31 + anAttributeNumber * 7 + 1;
        const std::string type = str(anAttribute->getDataType());
        const std::string n = std::to_string(v);
        if (type == "int") return "-" + n;
        if (type == "unsigned int") return std::to_string(40000 + v) + "u";
        if (type == "long") return "-" + std::to_string(100000 + v) + "L";
        if (type == "unsigned long") return std::to_string(200000 + v) + "UL";
        if (type == "float") return n + ".5f";
        if (type == "double") return n + ".25";
        if (type == "bool") return v % 2 == 0 ? "true" : "false";
        // With v = 84 this is Timestamp(1994, 1, 1, 12, 24, 48). Each part is kept in its range by
        // a modulus.
        if (type == "Timestamp") {
            return "Timestamp(" + std::to_string(1990 + v % 40) + ", " + std::to_string(1 + v % 12) +
                   ", " + std::to_string(1 + v % 28) + ", " + std::to_string(v % 24) + ", " +
                   std::to_string(v % 60) + ", " + std::to_string((v * 7) % 60) + ")";
        }
        // The declared length counts the three escaped bytes before the digits, then the digits.
        if (type == "Blob") return "Blob(\"\\1\\377b" + n + "\", " + std::to_string(3 + n.size()) + ")";
        // Every other type is treated as text. Size 0 appends a long phrase, a positive size
        // truncates, e.g. size 2 turns "v84" into "v8", and a negative size leaves the text as is.
        std::string text = "v" + n;
        const int size = anAttribute->getDataSize();
        if (size == 0) text += " a text of no length limit";
        if (size > 0 && static_cast<int>(text.size()) > size) {
            text = text.substr(0, static_cast<std::size_t>(size));
        }
        return "\"" + text + "\"";
    }

    // The attributes of aClass and of the classes above it, with their
    // numbers in the design.
    std::vector<std::pair<ZKAttribute*, int>> attributesOf(int aClass) const {
        std::vector<std::pair<ZKAttribute*, int>> attributes;
        // The class's own attributes come first, then those inherited from each class above it in
        // turn.
        for (int at : myClasses[aClass].line) {
            for (ZKAttribute* attribute : zelkor::elementsOf(myClasses[at].source->getAttributes())) {
                attributes.push_back({attribute, numberOf(attribute)});
            }
        }
        return attributes;
    }

    // Numbers attributes across all classes in creation order. An attribute not found gets the
    // total count.
    int numberOf(ZKAttribute* anAttribute) const {
        int number = 0;
        for (const ClassInfo& klass : myClasses) {
            for (ZKAttribute* attribute : zelkor::elementsOf(klass.source->getAttributes())) {
                if (attribute == anAttribute) return number;
                ++number;
            }
        }
        return number;
    }

    std::string object(int anObject, int aClass) const {
        return "static_cast<" + myClasses[aClass].name + "*>(zz_fz_o[" + std::to_string(anObject) +
               "])";
    }

    // Each instance is created and filled inside one transaction. The object IDs are read only
    // after commit, into zz_fz_ids, for zz_fz_readBack to look up.
    void writeStore(std::ostringstream& out) {
        out << "void zz_fz_store(Kov::Model& aModel) {\n"
               "  zz_fz_Model& zz_fz_m = static_cast<zz_fz_Model&>(aModel);\n"
               "  std::vector<Instance*> zz_fz_o(zz_fz_count);\n"
               "  std::vector<Pointer<Instance>> zz_fz_kept(zz_fz_count);\n"
               "  zz_fz_m.startTransaction();\n";
        for (int o = 0; o < count(myObjects); ++o) {
            out << "  zz_fz_o[" << o << "] = zz_fz_m.get" << myClasses[myObjects[o]].name
                << "Class()->newInstance();\n  zz_fz_kept[" << o << "] = zz_fz_o[" << o << "];\n";
            for (auto [attribute, number] : attributesOf(myObjects[o])) {
                out << "  " << object(o, myObjects[o]) << "->set" << str(attribute->getName())
                    << "(" << value(attribute, o, number) << ");\n";
            }
        }
        // Only the first end of each pair is set. The read back also checks the second end,
        // expecting it to show the same links from the other side.
        for (int a = 0; a < count(myLinks); ++a) {
            const End& first = myEnds[static_cast<std::size_t>(a) * 2];
            for (const Link& link : myLinks[static_cast<std::size_t>(a)]) {
                out << "  " << object(link.from, first.holder) << "->"
                    << (first.many ? "add" : "set") << first.name << "("
                    << object(link.to, first.partner) << ");\n";
            }
        }
        out << "  zz_fz_m.commit();\n"
               "  for (int zz_fz_i = 0; zz_fz_i < zz_fz_count; ++zz_fz_i) {\n"
               "    zz_fz_ids[zz_fz_i] = zz_fz_o[zz_fz_i]->getObjectID();\n"
               "  }\n}\n\n";
    }

    // The objects an end of anObject holds after the links are made.
    std::vector<int> heldBy(int anObject, int anEnd) const {
        std::vector<int> held;
        // Even ends are first ends and hold the `to` objects of their links. Odd ends hold the
        // `from` objects. End 3, for example, reads pair 1 from the partner's side.
        const int pair = anEnd / 2;
        for (const Link& link : myLinks[static_cast<std::size_t>(pair)]) {
            if (anEnd % 2 == 0 && link.from == anObject) held.push_back(link.to);
            if (anEnd % 2 == 1 && link.to == anObject) held.push_back(link.from);
        }
        return held;
    }

    void writeReadBack(std::ostringstream& out) {
        // The generated function collects every instance of each concrete class by object ID, maps
        // the stored IDs back to objects, then compares each attribute and end with what
        // zz_fz_store wrote. It returns the failures, one per line.
        out << "std::string zz_fz_readBack(Kov::Model& aModel) {\n"
               "  zz_fz_Model& zz_fz_m = static_cast<zz_fz_Model&>(aModel);\n"
               "  std::string zz_fz_failures;\n"
               "  auto zz_fz_check = [&](bool aHolds, const char* aWhat) {\n"
               "    if (!aHolds) zz_fz_failures += std::string(aWhat) + \"\\n\";\n"
               "  };\n"
               "  std::map<unsigned long, Pointer<Instance>> zz_fz_found;\n"
               "  // A design of abstract classes only stores nothing.\n"
               "  (void)zz_fz_m;\n  (void)zz_fz_check;\n";
        for (const ClassInfo& klass : myClasses) {
            if (!klass.concrete) continue;
            out << "  {\n    Selection zz_fz_s(zz_fz_m.get" << klass.name << "Class());\n"
                << "    while (zz_fz_s.next()) zz_fz_found[zz_fz_s.value()->getObjectID()] = "
                   "zz_fz_s.value();\n  }\n";
        }
        // A stored ID that no selection found yields a null entry. The function returns before any
        // check would dereference it.
        out << "  std::vector<Instance*> zz_fz_o(zz_fz_count);\n"
               "  for (int zz_fz_i = 0; zz_fz_i < zz_fz_count; ++zz_fz_i) {\n"
               "    zz_fz_o[zz_fz_i] = zz_fz_found[zz_fz_ids[zz_fz_i]];\n"
               "    if (zz_fz_o[zz_fz_i] == nullptr) {\n"
               "      zz_fz_failures += \"object \" + std::to_string(zz_fz_i) + \" not read back\\n\";\n"
               "    }\n  }\n"
               "  if (!zz_fz_failures.empty()) return zz_fz_failures;\n";
        for (int o = 0; o < count(myObjects); ++o) {
            const int klass = myObjects[o];
            const std::string what = myClasses[klass].name + " #" + std::to_string(o);
            for (auto [attribute, number] : attributesOf(klass)) {
                out << "  zz_fz_check(" << object(o, klass) << "->get" << str(attribute->getName())
                    << "() == " << value(attribute, o, number) << ", \"" << what << " "
                    << str(attribute->getName()) << "\");\n";
                ++myChecks;
            }
            for (int e = 0; e < count(myEnds); ++e) {
                const End& end = myEnds[static_cast<std::size_t>(e)];
                // Only ends the object's class holds or inherits are checked, one check each, even
                // when nothing is linked.
                if (!isAtOrBelow(klass, end.holder)) continue;
                writeEndCheck(out, o, end, heldBy(o, e), what);
                ++myChecks;
            }
        }
        out << "  return zz_fz_failures;\n}\n\n";
    }

    void writeEndCheck(std::ostringstream& out, int anObject, const End& anEnd,
                       const std::vector<int>& someHeld, const std::string& aWhat) {
        const std::string& partner = myClasses[anEnd.partner].name;
        const std::string label = aWhat + " " + anEnd.name + " of " + anEnd.association;
        // A single end must hold the first linked object, or nullptr when none was linked. A many
        // end must have the expected size and contain each linked object.
        if (!anEnd.many) {
            out << "  { " << partner << "* zz_fz_got = " << object(anObject, anEnd.holder)
                << "->get" << anEnd.name << "();\n    zz_fz_check(zz_fz_got == "
                << (someHeld.empty() ? std::string("nullptr") : object(someHeld[0], anEnd.partner))
                << ", \"" << label << "\"); }\n";
            return;
        }
        out << "  { const auto& zz_fz_held = " << object(anObject, anEnd.holder) << "->get"
            << anEnd.name << "();\n    zz_fz_check(zz_fz_held.size() == " << someHeld.size();
        for (int held : someHeld) out << " && zz_fz_held.contains(zz_fz_o[" << held << "])";
        out << ", \"" << label << "\"); }\n";
    }

    // For every class, abstract ones included, the generated selection filters on up to three
    // non-Blob attributes equal to object 0's values and orders by the first of them. Each end
    // held adds one condition against a selection of the partner class. The results are read
    // through and discarded.
    void writeSelect(std::ostringstream& out) {
        out << "void zz_fz_select(Kov::Model& aModel) {\n"
               "  zz_fz_Model& zz_fz_m = static_cast<zz_fz_Model&>(aModel);\n";
        for (int c = 0; c < count(myClasses); ++c) {
            out << "  {\n    Selection zz_fz_s(zz_fz_m.get" << myClasses[c].name << "Class());\n";
            std::vector<std::string> conditions;
            std::string sortedBy;
            for (auto [attribute, number] : attributesOf(c)) {
                // Once three conditions exist, the rest of the attributes are skipped, but the
                // loop still runs to its end.
                if (attribute->getDataType() == "Blob" || conditions.size() >= 3) continue;
                const std::string name = str(attribute->getName());
                conditions.push_back("zz_fz_s[\"" + name + "\"] == " + value(attribute, 0, number));
                if (sortedBy.empty()) sortedBy = name;
            }
            for (int e = 0; e < count(myEnds); ++e) {
                const End& end = myEnds[static_cast<std::size_t>(e)];
                if (!isAtOrBelow(c, end.holder)) continue;
                const std::string partners = "zz_fz_p" + std::to_string(e);
                out << "    Selection " << partners << "(zz_fz_m.get"
                    << myClasses[end.partner].name << "Class());\n";
                conditions.push_back("zz_fz_s(\"" + end.association + "\", \"" + end.name +
                                     "\") == " + partners);
            }
            if (!conditions.empty()) {
                out << "    zz_fz_s.where(";
                for (std::size_t i = 0; i < conditions.size(); ++i) {
                    out << (i == 0 ? "" : " &&\n                  ") << conditions[i];
                }
                out << ");\n";
            }
            if (!sortedBy.empty()) out << "    zz_fz_s.orderBy(zz_fz_s[\"" << sortedBy << "\"], false);\n";
            out << "    while (zz_fz_s.next()) {\n    }\n  }\n";
        }
        out << "}\n\n";
    }

    // myModel is the design being written.
    ZKModel* myModel;
    Random myRandom;
    std::vector<ClassInfo> myClasses;
    // Each entry is the myClasses index of one object, and its position is the object number used
    // in the generated code.
    std::vector<int> myObjects;  // the class of each object
    std::vector<End> myEnds;     // two per association
    std::vector<std::vector<Link>> myLinks;  // per association
    // Counts the attribute and end checks written by writeReadBack.
    int myChecks = 0;
};

}  // namespace

// A fresh Writer per call, so links and counts never carry over between modules.
std::string moduleSource(ZKModel* aModel, const std::string& aModelHeader, std::uint64_t aSeed) {
    return Writer(aModel, aSeed).source(aModelHeader);
}

// Collects the names of every class, attribute, role and association. A name used more than once
// appears once.
std::set<std::string> designNames(ZKModel* aModel) {
    std::set<std::string> names;
    for (ZKClass* klass : zelkor::elementsOf(aModel->getClasses())) {
        names.insert(str(klass->getName()));
        for (ZKAttribute* attribute : zelkor::elementsOf(klass->getAttributes())) {
            names.insert(str(attribute->getName()));
        }
        for (ZKRole* role : zelkor::elementsOf(klass->getRoles())) {
            names.insert(str(role->getName()));
        }
    }
    for (ZKAssociation* association : zelkor::elementsOf(aModel->getAssociations())) {
        names.insert(str(association->getName()));
    }
    return names;
}

}  // namespace fuzzdesigns
