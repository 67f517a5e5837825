// RandomDesign.cpp: a seeded design made through the dialogs' checks.
#include "RandomDesign.h"

#include "Random.h"
#include "Vocabulary.h"

#include <zelkor/editing/DesignEdits.h>
#include <zelkor/editing/DesignRules.h>
#include <zelkor/model/DesignLabels.h>
#include <zelkor/model/Members.h>

#include <algorithm>
#include <regex>
#include <set>

namespace fuzzdesigns {

namespace {

using zelkor::Field;
using zelkor::Refusal;

// The ten type names that attributes draw from; attributeValues picks an index with below(10), so
// a name added here without changing that count would never be drawn.
const char* const kTypes[] = {"String", "int", "unsigned int", "long", "unsigned long",
                              "float", "double", "bool", "Timestamp", "Blob"};

// The dialogs' fixed texts, each of which points at the field to change.
const char* const kFixedTexts[] = {
    "There is already a class with this name", "There is already an association with this name",
    "There is another model with this name, Select another",
    "The name cannot contain any white space", "The role cannot contain any white space"};

// A message passes when it equals one of the fixed texts exactly, or contains any hint anywhere in
// it. The search is case-sensitive, which is why both "rename" and "Rename" are listed. For
// example, "Too long, shorten the name" passes through "shorten".
bool saysWhatToChange(const std::string& aMessage) {
    for (const char* fixed : kFixedTexts) {
        if (aMessage == fixed) return true;
    }
    for (const char* hint : {"rename", "Rename", "shorten", "Select another", "use letters"}) {
        if (aMessage.find(hint) != std::string::npos) return true;
    }
    return false;
}

// Whether aClass lies below anAbove.
bool below(ZKClass* aClass, ZKClass* anAbove) {
    // Starts at the superclass, so a class is never below itself, and a class with no superclass
    // is below nothing.
    for (ZKClass* at = aClass->getSuperClass(); at != nullptr; at = at->getSuperClass()) {
        if (at == anAbove) return true;
    }
    return false;
}

// Holds the one Random of the seed, so the order of the draws in build() and its helpers fixes the
// design a seed gives. Adding or moving a draw changes every later choice for that seed.
class Builder {
public:
    Builder(Model& aSchema, std::uint64_t aSeed) : mySchema(aSchema), myRandom(aSeed) {}

    // The model is saved first because every class check and save takes myDesign.model. Drawing 1
    // to 6 classes keeps myClasses non-empty, which addAssociation, partnerOf and edit rely on:
    // pick indexes the vector without a check.
    BuiltDesign build() {
        myDesign.model = zelkor::saveModel(mySchema, nullptr, modelName().c_str());
        myDesign.modelName = static_cast<const char*>(myDesign.model->getName());
        const int classes = myRandom.between(1, 6);
        for (int i = 0; i < classes; ++i) addClass();
        for (ZKClass* klass : myClasses) {
            const int attributes = myRandom.between(0, 4);
            for (int i = 0; i < attributes; ++i) addAttribute(klass);
        }
        const int associations = myRandom.between(0, 4);
        for (int i = 0; i < associations; ++i) addAssociation();
        const int edits = myRandom.between(0, 3);
        for (int i = 0; i < edits; ++i) edit();
        return myDesign;
    }

private:
    // The first refusal of aCheck over names drawn for its field, each
    // counted, until one passes; a plain name after four refusals.
    template <class Check>
    std::string accepted(int aLimit, Check aCheck) {
        // Attempts 0 to 3 draw from the vocabulary, skipping the names in myTaken. From attempt 4
        // on, the names are plain ones from the shared counter, so a design starting at myPlain 0
        // gets plain names 1 to 5 on attempts 4 to 8. After the ninth refusal a fault is recorded
        // and the last name is returned. aLimit reaches drawName only.
        for (int attempt = 0;; ++attempt) {
            std::string name = attempt < 4 ? drawName(myRandom, aLimit, myTaken).name
                                           : plainName(++myPlain);
            Refusal refusal = aCheck(name);
            if (!refusal) {
                // Only accepted names are remembered, so later draws avoid them while refused
                // names may come up again.
                myTaken.push_back(name);
                return name;
            }
            refused(refusal);
            if (attempt >= 8) {
                fault("a plain name is refused: " + std::string(refusal.message));
                return name;
            }
        }
    }

    // Each refusal is recorded and its message checked, including refusals that a later attempt
    // gets past.
    void refused(const Refusal& aRefusal) {
        std::string message = static_cast<const char*>(aRefusal.message);
        myDesign.refusals.push_back(message);
        if (!saysWhatToChange(message)) fault("a refusal that does not say what to change: " + message);
    }

    void fault(const std::string& aWhat) { myDesign.faults.push_back(aWhat); }

    std::string modelName() {
        return accepted(zelkor::ModelNameLimit, [&](const std::string& aName) {
            return zelkor::checkModel(mySchema, nullptr, aName.c_str());
        });
    }

    void addClass() {
        zelkor::ClassValues values;
        // One class in four is abstract. A superclass is chosen two times in three, and only from
        // classes made earlier, so the chain of superclasses never loops back.
        values.isAbstract = myRandom.oneIn(4);
        if (!myClasses.empty() && !myRandom.oneIn(3)) {
            values.superClass = myRandom.pick(myClasses);
            // Below an abstract class, often abstract too: an abstract class
            // whose subclasses all are.
            if (values.superClass->getAbstract() && myRandom.oneIn(2)) values.isAbstract = true;
        }
        std::string name = accepted(zelkor::ClassNameLimit, [&](const std::string& aName) {
            values.name = aName.c_str();
            Refusal refusal = zelkor::checkClass(myDesign.model, nullptr, values);
            // When only the parent is refused, the name is kept, the superclass is dropped and the
            // check is run again. The null superclass also stays for every later attempt in this
            // loop, and the recheck's result is what accepted() sees.
            if (refusal && refusal.field == Field::Parent) {
                // The name stands; the superclass is given up.
                refused(refusal);
                values.superClass = nullptr;
                refusal = zelkor::checkClass(myDesign.model, nullptr, values);
            }
            return refusal;
        });
        values.name = name.c_str();
        // Appended so that later attributes, associations and edits can pick the class.
        myClasses.push_back(zelkor::saveClass(mySchema, myDesign.model, nullptr, values));
    }

    zelkor::AttributeValues attributeValues() {
        zelkor::AttributeValues values;
        // For a String, the size is 0 one time in three and otherwise 1 to 60; other types leave
        // the size unset.
        values.type = kTypes[myRandom.below(10)];
        if (values.type == "String") {
            values.size = myRandom.oneIn(3) ? 0 : myRandom.between(1, 60);
        }
        return values;
    }

    void addAttribute(ZKClass* aClass) {
        zelkor::AttributeValues values = attributeValues();
        // The type is drawn before the name, so each check sees the attribute whole. The lambda
        // writes every candidate into values before checking it.
        values.name = accepted(zelkor::AttributeNameLimit, [&](const std::string& aName) {
                          values.name = aName.c_str();
                          return zelkor::checkAttribute(aClass, nullptr, values);
                      }).c_str();
        zelkor::saveAttribute(mySchema, aClass, nullptr, values);
    }

    // A class in aClass's line (above or below it) when there is one and
    // the dice say so, else any class: an association between a class and
    // its subclass, or with itself.
    ZKClass* partnerOf(ZKClass* aClass) {
        // One time in three, the partner is taken from aClass's line of ancestors and descendants,
        // leaving aClass itself out. For example, with C below B below A, the line of B is {A, C}.
        // Otherwise any class may be picked, aClass included, which gives self-associations.
        if (myRandom.oneIn(3)) {
            std::vector<ZKClass*> line;
            for (ZKClass* klass : myClasses) {
                if (klass != aClass && (below(klass, aClass) || below(aClass, klass))) {
                    line.push_back(klass);
                }
            }
            if (!line.empty()) return myRandom.pick(line);
        }
        return myRandom.pick(myClasses);
    }

    zelkor::EndValues endValues() {
        zelkor::EndValues end;
        // The kind holds a collection type for a Many end and a deletion rule for a One end.
        // valuesOf in edit() reads an end back the same way.
        const bool many = myRandom.oneIn(2);
        end.plurality = many ? "Many" : "One";
        if (many) {
            end.kind = myRandom.oneIn(2) ? "List" : "Vector";
        } else {
            end.kind = myRandom.oneIn(2) ? "Cascading" : "Restricted";
        }
        return end;
    }

    // Names for the fields of anAssociation that its check refuses, until
    // it passes; aFrom's role is anEdited (null for a new association).
    bool settle(ZKClass* aFrom, ZKRole* anEdited, zelkor::AssociationValues& someValues) {
        // The first four refusals redraw only the refused field. Refusals 5 to 12 replace all
        // three names with plain ones. The 13th refusal records a fault and gives up, so nothing
        // is saved.
        int refusals = 0;
        for (;;) {
            Refusal refusal = zelkor::checkAssociation(myDesign.model, aFrom, anEdited, someValues);
            if (!refusal) return true;
            refused(refusal);
            const bool plain = ++refusals > 4;
            if (refusals > 12) {
                fault("plain names are refused: " + std::string(refusal.message));
                return false;
            }
            if (plain) {
                // A name the stores compose of the association's and a
                // class's (an index) may be refused at an end's field:
                // plain names everywhere settle it.
                someValues.name = plainName(++myPlain).c_str();
                someValues.from.name = plainName(++myPlain).c_str();
                someValues.to.name = plainName(++myPlain).c_str();
                continue;
            }
            // Maps the refused field to the name it holds. A refusal of any other field cannot be
            // fixed by renaming, so it is recorded as a fault with the field's number.
            String* field = refusal.field == Field::Name       ? &someValues.name
                             : refusal.field == Field::RoleName ? &someValues.from.name
                             : refusal.field == Field::PartnerRoleName ? &someValues.to.name
                                                                       : nullptr;
            if (field == nullptr) {
                fault("an association refused for its " + std::to_string(int(refusal.field)) +
                      " field: " + std::string(refusal.message));
                return false;
            }
            const int limit = field == &someValues.name ? zelkor::AssociationNameLimit
                                                        : zelkor::RoleNameLimit;
            *field = drawName(myRandom, limit, myTaken).name.c_str();
        }
    }

    // The class on the from side is chosen uniformly. Its names are drawn without a check, and
    // settle() then makes them pass.
    void addAssociation() {
        ZKClass* from = myRandom.pick(myClasses);
        zelkor::AssociationValues values;
        values.toClass = partnerOf(from);
        values.from = endValues();
        values.to = endValues();
        values.name = drawName(myRandom, zelkor::AssociationNameLimit, myTaken).name.c_str();
        values.from.name = drawName(myRandom, zelkor::RoleNameLimit, myTaken).name.c_str();
        values.to.name = drawName(myRandom, zelkor::RoleNameLimit, myTaken).name.c_str();
        if (!settle(from, nullptr, values)) return;
        // The names enter myTaken only after settle() succeeds, since this path does not use
        // accepted().
        for (const String* name : {&values.name, &values.from.name, &values.to.name}) {
            myTaken.push_back(static_cast<const char*>(*name));
        }
        zelkor::saveAssociation(mySchema, myDesign.model, from, nullptr, values);
    }

    // A rename or a change of what was designed, through the dialogs.
    void edit() {
        ZKClass* klass = myRandom.pick(myClasses);
        // Case 0 (one time in four) renames the class. Cases 1 and 2 (one time in two) change or
        // delete an attribute. The default case renames an association end or the association
        // itself.
        switch (myRandom.below(4)) {
        case 0: {
            // Only the name is redrawn. The superclass and the abstract flag are kept, and klass
            // is passed as the class being edited.
            zelkor::ClassValues values{"", klass->getSuperClass(), klass->getAbstract()};
            std::string name = accepted(zelkor::ClassNameLimit, [&](const std::string& aName) {
                values.name = aName.c_str();
                return zelkor::checkClass(myDesign.model, klass, values);
            });
            values.name = name.c_str();
            zelkor::saveClass(mySchema, myDesign.model, klass, values);
            break;
        }
        case 1:
        case 2: {
            std::vector<ZKAttribute*> attributes = zelkor::elementsOf(klass->getAttributes());
            // These early returns, like the ones below, leave myDesign.edits unchanged, so it
            // counts only saved edits and deletions.
            if (attributes.empty()) return;
            ZKAttribute* attribute = myRandom.pick(attributes);
            // One attribute in three that is chosen is deleted. Otherwise it gets a new type and
            // name drawn as for a new attribute.
            if (myRandom.oneIn(3)) {
                zelkor::deleteAttribute(mySchema, myDesign.model, klass, attribute);
                break;
            }
            zelkor::AttributeValues values = attributeValues();
            values.name = accepted(zelkor::AttributeNameLimit, [&](const std::string& aName) {
                              values.name = aName.c_str();
                              return zelkor::checkAttribute(klass, attribute, values);
                          }).c_str();
            zelkor::saveAttribute(mySchema, klass, attribute, values);
            break;
        }
        default: {
            std::vector<ZKRole*> roles = zelkor::elementsOf(klass->getRoles());
            if (roles.empty()) return;
            ZKRole* role = myRandom.pick(roles);
            ZKRole* partner = zelkor::partnerRole(role);
            if (partner == nullptr) return;
            auto valuesOf = [](ZKRole* aRole) {
                const bool many = aRole->getPlurality() == "Many";
                return zelkor::EndValues{aRole->getName(), aRole->getPlurality(),
                                         many ? aRole->getRoleType() : aRole->getRule()};
            };
            // Rebuilds the association's current values from its stored ends, so the only field
            // that changes is the one renamed below.
            zelkor::AssociationValues values{role->getAssociation()->getName(), valuesOf(role),
                                             valuesOf(partner), nullptr};
            // Rename the association or one of its ends.
            String* field = myRandom.oneIn(2) ? &values.name
                                              : myRandom.oneIn(2) ? &values.from.name
                                                                  : &values.to.name;
            const int limit =
                field == &values.name ? zelkor::AssociationNameLimit : zelkor::RoleNameLimit;
            *field = drawName(myRandom, limit, myTaken).name.c_str();
            if (!settle(klass, role, values)) return;
            zelkor::saveAssociation(mySchema, myDesign.model, klass, role, values);
            break;
        }
        }
        ++myDesign.edits;
    }

    Model& mySchema;
    Random myRandom;
    BuiltDesign myDesign;
    std::vector<ZKClass*> myClasses;
    std::vector<std::string> myTaken;
    int myPlain = 0;
};

}  // namespace

BuiltDesign buildDesign(Model& aSchema, std::uint64_t aSeed) {
    return Builder(aSchema, aSeed).build();
}

// The set keeps each shape once. The result follows the set's sorted order, not the order in which
// shapes were found.
std::vector<std::string> shapesOf(ZKModel* aModel) {
    std::set<std::string> shapes;
    for (ZKClass* klass : zelkor::elementsOf(aModel->getClasses())) {
        if (klass->getSuperClass() != nullptr) shapes.insert("a class below another");
        std::vector<ZKClass*> below = zelkor::elementsOf(klass->getSubClasses());
        // A non-empty list of subclasses is required because all_of is true on an empty range.
        // Without it, every abstract class with nothing below it would count as this shape.
        if (klass->getAbstract() && !below.empty() &&
            std::all_of(below.begin(), below.end(),
                        [](ZKClass* aClass) { return aClass->getAbstract(); })) {
            shapes.insert("an abstract class with only abstract classes below it");
        }
    }
    for (ZKAssociation* association : zelkor::elementsOf(aModel->getAssociations())) {
        std::vector<ZKRole*> roles = zelkor::elementsOf(association->getRoles());
        // Only associations with exactly two roles are classified.
        if (roles.size() != 2) continue;
        // The number of Many ends picks the shape: 0 gives one-to-one, 1 gives one-to-many, 2
        // gives many-to-many.
        const int many = (roles[0]->getPlurality() == "Many" ? 1 : 0) +
                         (roles[1]->getPlurality() == "Many" ? 1 : 0);
        shapes.insert(many == 0   ? "a one-to-one association"
                      : many == 1 ? "a one-to-many association"
                                  : "a many-to-many association");
        ZKClass* first = roles[0]->getOwner();
        ZKClass* second = roles[1]->getOwner();
        if (first == second) shapes.insert("a self-association");
        if (first != second && (below(first, second) || below(second, first))) {
            shapes.insert("an association between a class and one below it");
        }
    }
    return std::vector<std::string>(shapes.begin(), shapes.end());
}

std::string reasonOf(const std::string& aMessage) {
    static const std::regex quoted("\"[^\"]*\"");
    static const std::regex number("[0-9]+");
    static const std::regex composed("named [A-Za-z0-9_]+");
    static const std::regex declared(
        "(macro|function|type|variable|constant|namespace|declaration|member function|data "
        "member|member) [A-Za-z0-9_]+ of [A-Za-z0-9_/.+-]+");
    static const std::regex guard("_[A-Z0-9_]+_H_");
    // Quoted text is replaced first, so later patterns never touch a name inside quotes. Numbers
    // are replaced last, so a name with digits is taken out whole before its digits could turn
    // into "#". For example, 'Name "Ab12" over 30 characters' becomes 'Name "X" over #
    // characters'.
    std::string reason = std::regex_replace(aMessage, quoted, "\"X\"");
    reason = std::regex_replace(reason, composed, "named N");
    reason = std::regex_replace(reason, declared, "$1 N of H");
    reason = std::regex_replace(reason, guard, "_X_H_");
    reason = std::regex_replace(reason, number, "#");
    return reason;
}

}  // namespace fuzzdesigns
