// FilesGetHandler.cpp: a record's values into an object.
#include <drivers/files/FilesGetHandler.h>

#include <db/AssociationMembers.h>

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

void FilesGetHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                      OneAssociatedInstance* aMember,
                                      Association::ConsistencyRule) {
    const int index = nextEnd(anAssociation, aRole);
    if (index >= 0 && aMember != nullptr) {
        aMember->setObjectID(myRecord.ends()[index].partner());
    }
}

}  // namespace Kov
