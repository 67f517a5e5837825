// FilesLayoutHandler.cpp: a class's record layout, from what its handle()
// reports.
#include <drivers/files/FilesLayoutHandler.h>

#include <db/Class.h>
#include <db/Instance.h>

#include <memory>

namespace Kov {

void FilesLayoutHandler::handleULong(const String& aName, unsigned long&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::ULong);
}
void FilesLayoutHandler::handleLong(const String& aName, long&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::Long);
}
void FilesLayoutHandler::handleString(const String& aName, String&, int aMaxLength) {
    myLayout.addField(static_cast<const char*>(aName), FKind::String, aMaxLength);
}
void FilesLayoutHandler::handleInt(const String& aName, int&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::Int);
}
void FilesLayoutHandler::handleUInt(const String& aName, unsigned int&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::UInt);
}
void FilesLayoutHandler::handleBool(const String& aName, bool&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::Bool);
}
void FilesLayoutHandler::handleFloat(const String& aName, float&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::Float);
}
void FilesLayoutHandler::handleDouble(const String& aName, double&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::Double);
}
void FilesLayoutHandler::handleTimestamp(const String& aName, Timestamp&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::Timestamp);
}
void FilesLayoutHandler::handleBlob(const String& aName, Blob&) {
    myLayout.addField(static_cast<const char*>(aName), FKind::Blob);
}
void FilesLayoutHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                             OneAssociatedInstance*,
                                             Association::ConsistencyRule) {
    myLayout.addEnd(static_cast<const char*>(anAssociation), static_cast<const char*>(aRole),
                    true);
}
void FilesLayoutHandler::handleManyAssociated(const String& anAssociation, const String& aRole,
                                              ManyAssociatedInstances*) {
    myLayout.addEnd(static_cast<const char*>(anAssociation), static_cast<const char*>(aRole),
                    false);
}

FLayout layoutOf(Class* aClass) {
    // The dummy comes from the application's factory and goes back through
    // its virtual destructor.
    std::unique_ptr<Instance> dummy(aClass->getDummy());
    FilesLayoutHandler handler;
    dummy->handle(&handler);
    return handler.layout();
}

}  // namespace Kov
