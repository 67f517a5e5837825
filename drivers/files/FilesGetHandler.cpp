// FilesGetHandler.cpp: a record's values into an object.
#include <drivers/files/FilesGetHandler.h>

#include <db/AssociationMembers.h>
#include <db/Instance.h>

#include <algorithm>
#include <limits>

namespace Kov {

void FilesGetHandler::onAttribute(const String& aName, String& aValue) {
    const int index = nextField(aName, FKind::String);
    // A text's bytes are followed by their NUL in the record.
    if (index >= 0) aValue = myValues.textValue(index).data();
}

void FilesGetHandler::onAttribute(const String& aName, Timestamp& aValue) {
    const int index = nextField(aName, FKind::Timestamp);
    if (index < 0) return;
    const FTimestamp time = myValues.fixedValue<FTimestamp>(index);
    aValue.setAllDays(time.days);
    aValue.setAllSeconds(time.seconds);
}

void FilesGetHandler::onAttribute(const String& aName, Blob& aValue) {
    const int index = nextField(aName, FKind::Blob);
    if (index < 0) return;
    // The store keeps no difference between an empty blob and one of no
    // bytes; both come back empty.
    const std::string_view bytes = myValues.blobValue(index);
    if (bytes.empty()) {
        aValue.setEmpty();
    } else {
        aValue.setData(bytes.data(), static_cast<int>(bytes.size()));
    }
}

namespace {

// Whether aMember holds exactly the objects whose ids aStored lists (each
// once or more often, in any order).  An object without an id stands for
// nothing stored.
bool holdsExactly(ManyAssociatedInstances& aMember, const std::vector<uint32_t>& aStored) {
    std::vector<uint32_t> held;
    held.reserve(aStored.size());
    aMember.reset();
    while (aMember.next()) {
        const Instance* partner = aMember.value();
        if (partner == nullptr) return false;
        const unsigned long id = partner->getObjectID();
        if (id == 0 || id > std::numeric_limits<uint32_t>::max()) return false;
        held.push_back(static_cast<uint32_t>(id));
    }
    std::vector<uint32_t> stored(aStored);
    for (std::vector<uint32_t>* ids : {&held, &stored}) {
        std::sort(ids->begin(), ids->end());
        ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    }
    return held == stored;
}

}  // namespace

void FilesGetHandler::onManyAssociated(const String& anAssociation, const String& aRole,
                                       ManyAssociatedInstances* aMember) {
    const int index = nextEnd(anAssociation, aRole);
    if (myUnchanged == nullptr || index < 0 || aMember == nullptr || !aMember->isFetched()) return;
    const FAssociation& end = myRecord.ends()[index];
    if (!end.isOneEnd() && holdsExactly(*aMember, end.partners())) myUnchanged->push_back(aMember);
}

void FilesGetHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                      OneAssociatedInstance* aMember,
                                      Association::ConsistencyRule) {
    const int index = nextEnd(anAssociation, aRole);
    if (index >= 0 && aMember != nullptr) {
        aMember->setObjectID(myRecord.ends()[index].partner());
    }
}

}  // namespace Kov
