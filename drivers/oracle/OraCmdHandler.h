// OraCmdHandler.h: the anonymous PL/SQL block that calls one subprogram of
// a class's package with every reported member passed by name:
//
//   BEGIN :r<int,out> := Item_pkg.change(KovObjectID_p => :KovObjectID_v<unsigned,in>,
//       KovVersion_p => :KovVersion_v<unsigned,in>, title_p => :title_v<char[41],in>); END;
//
// "add" calls a procedure (no :r); the others are functions whose NUMBER
// result arrives in :r.  For "refresh" every member but KovObjectID is an
// output.  A text of at most N characters travels as char[N+1]; a longer
// or unlimited one as clob, a Blob as blob, a Timestamp as char[21]
// ('DD-MM-YYYY HH24:MI:SS'), a bool as short, a one-link as the partner's
// id.  A many-link adds nothing.
//
// Names that are no SQL identifiers are not built into the text:
// getRefusal() tells the first one.
//
// Thread-safety: lives inside one driver operation.
#ifndef KOV_DRIVERS_ORACLE_ORA_CMD_HANDLER_H
#define KOV_DRIVERS_ORACLE_ORA_CMD_HANDLER_H

#include <db/String.h>
#include <db/TypedHandler.h>

#include <string>

namespace Kov {

class Class;

class OraCmdHandler : public TypedHandler<OraCmdHandler> {
public:
    OraCmdHandler(Class* aClass, const String& anOperation);

    // The finished text: the first call closes the parameter list.
    String getStatement();
    const std::string& getRefusal() const { return myRefusal; }

private:
    friend class TypedHandler<OraCmdHandler>;

    template <class T>
    void onAttribute(const String& aName, T& aValue) {
        append(aName, typeOf(aValue), myRefresh);
    }
    // KovObjectID is always an input: it names the row.
    void onAttribute(const String& aName, unsigned long& aValue) {
        append(aName, typeOf(aValue), myRefresh && aName != "KovObjectID");
    }
    void onString(const String& aName, String&, int aMaxLength);
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule);

    // The variable type of each attribute type but String, whose type
    // depends on its maximum length. Taken by reference: only the type counts,
    // and a new object's value may not be set yet.
    static const char* typeOf(const unsigned long&) { return "unsigned"; }
    static const char* typeOf(const unsigned int&) { return "unsigned"; }
    static const char* typeOf(const long&) { return "long"; }
    static const char* typeOf(const int&) { return "int"; }
    static const char* typeOf(const bool&) { return "short"; }
    static const char* typeOf(const float&) { return "float"; }
    static const char* typeOf(const double&) { return "double"; }
    static const char* typeOf(const Timestamp&) { return "char[21]"; }
    static const char* typeOf(const Blob&) { return "blob"; }

    void append(const String& aBase, const char* aType, bool anOutput);

    bool myFinished;
    String myStatement;
    String myOperation;
    bool myRefresh;
    std::string myRefusal;
};

}  // namespace Kov

#endif
