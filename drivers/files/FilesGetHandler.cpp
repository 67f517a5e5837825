// FilesGetHandler.cpp: a record's values into an object.
#include <drivers/files/FilesGetHandler.h>

#include <db/AssociationMembers.h>

namespace Kov {

void FilesGetHandler::handleULong(const String& aName, unsigned long& aValue) {
    const int index = nextField(aName, FKind::ULong);
    if (index >= 0) aValue = std::get<uint32_t>(myRecord.values()[index]);
}

void FilesGetHandler::handleLong(const String& aName, long& aValue) {
    const int index = nextField(aName, FKind::Long);
    if (index >= 0) aValue = std::get<int32_t>(myRecord.values()[index]);
}

void FilesGetHandler::handleString(const String& aName, String& aValue, int) {
    const int index = nextField(aName, FKind::String);
    if (index >= 0) aValue = std::get<FText>(myRecord.values()[index]).c_str();
}

void FilesGetHandler::handleInt(const String& aName, int& aValue) {
    const int index = nextField(aName, FKind::Int);
    if (index >= 0) aValue = std::get<int32_t>(myRecord.values()[index]);
}

void FilesGetHandler::handleUInt(const String& aName, unsigned int& aValue) {
    const int index = nextField(aName, FKind::UInt);
    if (index >= 0) aValue = std::get<uint32_t>(myRecord.values()[index]);
}

void FilesGetHandler::handleBool(const String& aName, bool& aValue) {
    const int index = nextField(aName, FKind::Bool);
    if (index >= 0) aValue = std::get<bool>(myRecord.values()[index]);
}

void FilesGetHandler::handleFloat(const String& aName, float& aValue) {
    const int index = nextField(aName, FKind::Float);
    if (index >= 0) aValue = std::get<float>(myRecord.values()[index]);
}

void FilesGetHandler::handleDouble(const String& aName, double& aValue) {
    const int index = nextField(aName, FKind::Double);
    if (index >= 0) aValue = std::get<double>(myRecord.values()[index]);
}

void FilesGetHandler::handleTimestamp(const String& aName, Timestamp& aValue) {
    const int index = nextField(aName, FKind::Timestamp);
    if (index < 0) return;
    const FTimestamp& time = std::get<FTimestamp>(myRecord.values()[index]);
    aValue.setAllDays(time.days);
    aValue.setAllSeconds(time.seconds);
}

void FilesGetHandler::handleBlob(const String& aName, Blob& aValue) {
    const int index = nextField(aName, FKind::Blob);
    if (index < 0) return;
    // The store keeps no difference between an empty blob and one of no
    // bytes; both come back empty.
    const std::string_view bytes = std::get<FBlob>(myRecord.values()[index]).bytes();
    if (bytes.empty()) {
        aValue.setEmpty();
    } else {
        aValue.setData(bytes.data(), static_cast<int>(bytes.size()));
    }
}

void FilesGetHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                          OneAssociatedInstance* aMember,
                                          Association::ConsistencyRule) {
    const int index = nextEnd(anAssociation, aRole);
    if (index >= 0 && aMember != nullptr) {
        aMember->setObjectID(myRecord.ends()[index].partner());
    }
}

void FilesGetHandler::handleManyAssociated(const String& anAssociation, const String& aRole,
                                           ManyAssociatedInstances*) {
    nextEnd(anAssociation, aRole);
}

}  // namespace Kov
