// DesignStoreNames.cpp: a design as the database stores name it.
//
// The stores compose their names from the design's as StoreNames.h says;
// this hands them the classes of the view, each with the members its table
// holds (its superclasses' first), and the link table of every association
// whose two ends hold many, its ends in the order the classes hold them.
#include <zelkor/generator/DesignView.h>

#include <algorithm>

namespace zelkor {

bool DesignView::hasSubclasses(const ViewClass& aClass) const {
  if (aClass.source == nullptr) return false;
  for (const ViewClass& klass : myClasses) {
    if (klass.superClass == aClass.source && &klass != &aClass) return true;
  }
  return false;
}

std::vector<StoreName> DesignView::storeNames() const {
  Kov::StoreNames::Design design;
  for (const ViewClass& klass : myClasses) {
    Kov::StoreNames::Class stored;
    stored.name = klass.name;
    stored.concrete = !klass.abstract;
    stored.hasSubclasses = hasSubclasses(klass);
    std::vector<const ViewClass*> line = lineOf(klass);
    for (auto at = line.rbegin(); at != line.rend(); ++at) {
      for (const DesignMember& member : (*at)->members) {
        if (!member.attribute && member.many) continue;
        stored.members.push_back({member.name, member.attribute ? String() : member.association,
                                  member.description, nameOf(member.owner)});
      }
    }
    design.classes.push_back(stored);
  }
  // The ends of each association, in the order the classes hold them.
  std::vector<std::vector<const DesignMember*>> associations;
  for (const ViewClass& klass : myClasses) {
    for (const DesignMember& member : klass.members) {
      if (member.attribute) continue;
      auto ends = std::find_if(associations.begin(), associations.end(), [&](const auto& each) {
        return each.front()->association == member.association;
      });
      if (ends == associations.end()) {
        associations.push_back({&member});
      } else {
        ends->push_back(&member);
      }
    }
  }
  for (const auto& ends : associations) {
    if (ends.size() != 2 || !ends[0]->many || !ends[1]->many) continue;
    design.linkTables.push_back({ends[0]->association,
                                 {{ends[0]->name, nameOf(ends[0]->owner)},
                                  {ends[1]->name, nameOf(ends[1]->owner)}}});
  }
  return Kov::StoreNames::names(design);
}

}  // namespace zelkor
