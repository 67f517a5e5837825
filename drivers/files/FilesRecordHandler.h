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
    // Inline, and a name is first compared by address with the permanent
    // text it arrived as before (FNameHint): this runs at every field of
    // every object read or stored.
    int nextField(const String& aName, FKind aKind) {
        if (myItem < myLayout.items().size() && myError.empty()) {
            const FLayout::Item item = myLayout.items()[myItem];
            if (!item.isEnd) {
                const FField& field = myLayout.fields()[item.index];
                if (field.kind == aKind &&
                    (static_cast<const char*>(aName) == field.known.text || isFieldNamed(field, aName))) {
                    ++myItem;
                    return static_cast<int>(item.index);
                }
            }
        }
        return failField(aName, aKind);
    }
    // The same for an association end, among the layout's ends.
    int nextEnd(const String& anAssociation, const String& aRole) {
        if (myItem < myLayout.items().size() && myError.empty()) {
            const FLayout::Item item = myLayout.items()[myItem];
            if (item.isEnd) {
                const FEnd& end = myLayout.ends()[item.index];
                if ((static_cast<const char*>(anAssociation) == end.knownAssociation.text &&
                     static_cast<const char*>(aRole) == end.knownRole.text) ||
                    isEndNamed(end, anAssociation, aRole)) {
                    ++myItem;
                    return static_cast<int>(item.index);
                }
            }
        }
        return failEnd(anAssociation, aRole);
    }
    void fail(const std::string& aMessage);
    const char* className() const { return myClassName; }
    const FLayout& layout() const { return myLayout; }

private:
    // Whether the name is the field's (or the end's) by its text; when it
    // is, the hint learns the permanent text of that name.
    static bool isFieldNamed(const FField& aField, const char* aName);
    static bool isEndNamed(const FEnd& anEnd, const char* anAssociation, const char* aRole);
    // The errors of nextField and nextEnd (-1), kept out of their way.
    [[gnu::cold, gnu::noinline]] int failField(const char* aName, FKind aKind);
    [[gnu::cold, gnu::noinline]] int failEnd(const char* anAssociation, const char* aRole);

    const FLayout& myLayout;
    const char* myClassName;
    size_t myItem;
    std::string myError;
};

}  // namespace Kov

#endif
