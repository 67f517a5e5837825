// GardenImage.h: the content of a store and of a model written out as text,
// so that tests compare what a store holds, what a model holds in memory
// and what a freshly opened model reads back, line by line.
//
//   storeImage   every stored object ("Tree#3 Species='oak' Height=2 ...",
//                without its version, which every write steps) and every
//                stored link ("Planting 3.Plot 2.Trees", the ends ordered),
//                sorted;
//   modelImage   the given objects as a model answers for them: attribute
//                values and, per association member, the sorted ids of the
//                partners it holds (fetching unfetched members), or
//                "missing" / "removed".
#ifndef KOV_TESTS_CORE_ENGINE_GARDEN_IMAGE_H
#define KOV_TESTS_CORE_ENGINE_GARDEN_IMAGE_H

#include <db/lib.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tests/plugins/memory/MemoryDriverControl.h"

namespace garden {

// Each alternative of the value is written with its own overload, and std::visit needs one for
// every type the variant can hold. Strings are quoted, so an empty string reads '' and never
// blends into the next field.
inline std::string valueText(const kovtest::MemoryValue& aValue) {
    struct Text {
        std::string operator()(unsigned long v) const { return std::to_string(v); }
        std::string operator()(long v) const { return std::to_string(v); }
        std::string operator()(const Kov::String& v) const {
            return "'" + std::string(static_cast<const char*>(v)) + "'";
        }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(unsigned int v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(float v) const { return number(v); }
        std::string operator()(double v) const { return number(v); }
        // The date and time are written with the pattern given here, as in 2001-01-31 13:05:09, so
        // two stamps that differ in any part down to the second give different text.
        std::string operator()(const Kov::Timestamp& v) const {
            return std::string(static_cast<const char*>(v.asString("%Y-%m-%d %H:%M:%S")));
        }
        // Each byte is written in decimal with a blank after it, so Blob("x\0y", 3) reads
        // "blob[120 0 121 ]" and an empty blob reads "blob[]". The cast to unsigned char keeps
        // bytes above 127 positive.
        std::string operator()(const Kov::Blob& v) const {
            std::string text = "blob[";
            const unsigned char* bytes = static_cast<const unsigned char*>(v.getData());
            for (int i = 0; i < v.size(); ++i) text += std::to_string(bytes[i]) + " ";
            return text + "]";
        }
        // Seventeen significant digits keep doubles that differ only in their last bit apart. For
        // example, 2.0 / 3.0 reads 0.66666666666666663, and a float is widened first, so 0.1f
        // reads 0.10000000149011612.
        static std::string number(double v) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v);
            return text;
        }
    };
    return std::visit(Text(), aValue);
}

// The id already heads each line, and the version steps on every write, so keeping it would make
// lines differ after writes that changed no attribute.
inline bool isIdentityField(const std::string& aName) {
    return aName == "KovObjectID" || aName == "KovVersion";
}

// Each object's line holds its class, id and fields in the order the store keeps them. After that
// come one line per link, and every line is sorted together.
inline std::vector<std::string> storeImage(const kovtest::MemoryStore& aStore) {
    std::vector<std::string> lines;
    for (const auto& [id, object] : aStore.objects) {
        std::string line = object.className + "#" + std::to_string(id);
        for (const kovtest::MemoryField& field : object.fields) {
            if (!isIdentityField(field.name)) line += " " + field.name + "=" + valueText(field.value);
        }
        lines.push_back(line);
    }
    for (const kovtest::MemoryLink& link : aStore.links) {
        std::string a = std::to_string(link.a) + "." + link.aRole;
        std::string b = std::to_string(link.b) + "." + link.bRole;
        // The two ends are ordered as strings, so a link gives one line whichever way it was
        // stored. The order is by text, not by number: ends 10.Plot and 9.Trees give "10.Plot
        // 9.Trees" because '1' sorts before '9'.
        lines.push_back(link.association + " " + std::min(a, b) + " " + std::max(a, b));
    }
    // Sorting makes the image independent of the map's and the link list's order. Equal lines are
    // all kept, so a link stored twice shows twice.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every object id the store holds.
inline std::set<unsigned long> storedIDs(const kovtest::MemoryStore& aStore) {
    // A std::set answers the ids ascending, which fixes the order of the lines modelImage writes.
    std::set<unsigned long> ids;
    for (const auto& entry : aStore.objects) ids.insert(entry.first);
    return ids;
}

// Writes an object's attributes and notes its members.
class ImageHandler : public Kov::Handler {
public:
    // Exactly one of the two pointers is set per entry. Both point into the handled object and are
    // valid only while it lives.
    struct Member {
        std::string name;
        Kov::OneAssociatedInstance* one = nullptr;
        Kov::ManyAssociatedInstances* many = nullptr;
    };

    std::string text;
    std::vector<Member> members;

    // Only the object id and version are skipped, and any other unsigned long attribute is
    // written.
    void handleULong(const Kov::String& aName, unsigned long& aValue) override {
        if (!isIdentityField(std::string(aName))) note(aName, aValue);
    }
    void handleLong(const Kov::String& aName, long& aValue) override { note(aName, aValue); }
    void handleString(const Kov::String& aName, Kov::String& aValue, int) override {
        note(aName, aValue);
    }
    void handleInt(const Kov::String& aName, int& aValue) override { note(aName, aValue); }
    void handleUInt(const Kov::String& aName, unsigned int& aValue) override {
        note(aName, aValue);
    }
    void handleBool(const Kov::String& aName, bool& aValue) override { note(aName, aValue); }
    void handleFloat(const Kov::String& aName, float& aValue) override { note(aName, aValue); }
    void handleDouble(const Kov::String& aName, double& aValue) override { note(aName, aValue); }
    void handleTimestamp(const Kov::String& aName, Kov::Timestamp& aValue) override {
        note(aName, aValue);
    }
    void handleBlob(const Kov::String& aName, Kov::Blob& aValue) override { note(aName, aValue); }
    // The consistency rule plays no part in the image.
    void handleOneAssociated(const Kov::String& anAssociation, const Kov::String& aRole,
                             Kov::OneAssociatedInstance* aMember,
                             Kov::Association::ConsistencyRule) override {
        members.push_back(Member{memberName(anAssociation, aRole), aMember, nullptr});
    }
    void handleManyAssociated(const Kov::String& anAssociation, const Kov::String& aRole,
                              Kov::ManyAssociatedInstances* aMember) override {
        members.push_back(Member{memberName(anAssociation, aRole), nullptr, aMember});
    }

private:
    // Writes the member as "Association.Role", for example "Care.Plants".
    static std::string memberName(const Kov::String& anAssociation, const Kov::String& aRole) {
        return std::string(static_cast<const char*>(anAssociation)) + "." +
               static_cast<const char*>(aRole);
    }
    // Fields are written through valueText, the same as in storeImage, so a model line and a store
    // line can be compared field by field.
    void note(const Kov::String& aName, const kovtest::MemoryValue& aValue) {
        text += " " + std::string(static_cast<const char*>(aName)) + "=" + valueText(aValue);
    }
};

// One line per id: the object as aModel answers for it.
inline std::vector<std::string> modelImage(Kov::Model& aModel, const kovtest::MemoryStore& aStore,
                                           const std::set<unsigned long>& anIDs) {
    std::vector<std::string> lines;
    for (unsigned long id : anIDs) {
        // An id the store lacks gives a null class, and that null is what getInstance receives.
        const kovtest::MemoryObject* stored = aStore.object(id);
        Kov::Class* storedClass =
            stored != nullptr ? aModel.getClass(stored->className.c_str()) : nullptr;
        Kov::Pointer<Kov::Instance> object(aModel.getInstance(id, storedClass));
        std::string line = "#" + std::to_string(id);
        // Without an object the line carries no class name: "#5 missing".
        if (object == nullptr) {
            lines.push_back(line + " missing");
            continue;
        }
        // The name comes from the class of the object the model answers, not from the stored class
        // name, so a model that answers with another class shows it.
        line = std::string(static_cast<const char*>(object->getClass()->getName())) + line;
        // A removed object still has its attributes and members written after the marker.
        if (object->isRemoved()) line += " removed";
        ImageHandler image;
        object->handle(&image);
        line += image.text;
        for (const ImageHandler::Member& member : image.members) {
            std::vector<unsigned long> partners;
            if (member.one != nullptr) {
                object->get(*member.one);
                if (member.one->getInstance() != nullptr) {
                    partners.push_back(member.one->getInstance()->getObjectID());
                }
            } else {
                object->get(*member.many);
                // Resetting first makes the walk start at the first partner whatever an earlier
                // walk left.
                member.many->reset();
                while (member.many->next()) partners.push_back(member.many->value()->getObjectID());
            }
            // Sorting hides the order of list and vector members. Partners 7 and 3 give
            // "Planting.Trees=[3 7 ]", and none give "=[]".
            std::sort(partners.begin(), partners.end());
            line += " " + member.name + "=[";
            for (unsigned long partner : partners) line += std::to_string(partner) + " ";
            line += "]";
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace garden

#endif
