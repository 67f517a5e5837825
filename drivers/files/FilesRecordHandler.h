// FilesRecordHandler.h: the common walk of FilesSetHandler and
// FilesGetHandler, which move values between an object and its record.
//
// Both are driven by the object's handle(), one call per attribute and per
// association end, and keep their place in the class's layout.  A call that
// does not match the layout at its place (another kind or end, or more
// calls than the layout has) stops the walk with an error: the record is
// not touched for it, and error() says what did not match.
//
// Thread-safety: one handler per call.
#ifndef KOV_DRIVERS_FILES_FILES_RECORD_HANDLER_H
#define KOV_DRIVERS_FILES_FILES_RECORD_HANDLER_H

#include <db/Handler.h>
#include <drivers/files/FilesRecord.h>

#include <string>

namespace Kov {

class FilesRecordHandler : public Handler {
public:
    // aClassName is for messages; it must outlive the handler (a class's
    // own name does).  Names are compared in place: a handler runs once per
    // object stored or read, and copying them would cost more than the
    // walk itself.
    FilesRecordHandler(const FLayout& aLayout, const char* aClassName)
        : myLayout(aLayout), myClassName(aClassName), myItem(0) {}

    bool failed() const { return !myError.empty(); }
    const std::string& error() const { return myError; }
    // True when every item of the layout was reported and nothing failed.
    bool complete() const;

protected:
    // The position of the attribute reported now among the layout's fields,
    // or -1 (with the error set) when it is not what the layout has here.
    int nextField(const String& aName, FKind aKind);
    // The same for an association end, among the layout's ends.
    int nextEnd(const String& anAssociation, const String& aRole);
    void fail(const std::string& aMessage);
    const char* className() const { return myClassName; }
    const FLayout& layout() const { return myLayout; }

private:
    // The errors of nextField and nextEnd, kept out of their way: they run
    // at every field of every object read or stored.
    [[gnu::cold, gnu::noinline]] void failField(const char* aName, FKind aKind);
    [[gnu::cold, gnu::noinline]] void failEnd(const char* anAssociation, const char* aRole);

    const FLayout& myLayout;
    const char* myClassName;
    size_t myItem;
    std::string myError;
};

}  // namespace Kov

#endif
