// Attribute.h: a named attribute of a selection's class, and the builders of
// attribute conditions.
//
// An Attribute pairs a class with the name under which its instances report
// a value through handle().  Comparing it with a value builds an
// AttributeCondition; sel["age"] >= 30 is the usual way to write one.  The
// name is not checked against the class: a wrong name reaches the driver
// unchanged.
//
// like() exists for String only; its pattern syntax is the driver's.
//
// Thread-safety: a value; no shared state.
#ifndef KOV_DB_ATTRIBUTE_H
#define KOV_DB_ATTRIBUTE_H

#include <db/Condition.h>
#include <db/Export.h>
#include <db/String.h>
#include <db/Timestamp.h>

namespace Kov {

class Class;

// A copyable value. Each value type has its own set of comparison operators, so the argument's C++
// type decides which AttributeCondition<T> is built and carries that type through to the
// condition.
class KOV_API Attribute {
public:
    Attribute();
    // The class and the name are kept as given. Nothing here checks that the class's instances
    // report this name.
    Attribute(Class* aClass, const String& aName);
    Attribute(const Attribute& anOther);
    Attribute& operator=(const Attribute& anOther);
    ~Attribute();

    const String& getName() const;
    Class* getClass() const;

    // Destroys this attribute, a copy made with new.
    void deleteThis();

    // An unsigned long argument such as 30ul matches here exactly, so it is never narrowed to int
    // or unsigned int.
    AttributeCondition<unsigned long> operator==(unsigned long aValue) const;
    AttributeCondition<unsigned long> operator!=(unsigned long aValue) const;
    AttributeCondition<unsigned long> operator>(unsigned long aValue) const;
    AttributeCondition<unsigned long> operator<(unsigned long aValue) const;
    AttributeCondition<unsigned long> operator>=(unsigned long aValue) const;
    AttributeCondition<unsigned long> operator<=(unsigned long aValue) const;

    AttributeCondition<long> operator==(long aValue) const;
    AttributeCondition<long> operator!=(long aValue) const;
    AttributeCondition<long> operator>(long aValue) const;
    AttributeCondition<long> operator<(long aValue) const;
    AttributeCondition<long> operator>=(long aValue) const;
    AttributeCondition<long> operator<=(long aValue) const;

    // This is the usual pick. In sel["age"] >= 30 the literal 30 is an int, so an
    // AttributeCondition<int> is built. A short or char argument is promoted to int and also lands
    // here.
    AttributeCondition<int> operator==(int aValue) const;
    AttributeCondition<int> operator!=(int aValue) const;
    AttributeCondition<int> operator>(int aValue) const;
    AttributeCondition<int> operator<(int aValue) const;
    AttributeCondition<int> operator>=(int aValue) const;
    AttributeCondition<int> operator<=(int aValue) const;

    // An argument such as 30u comes here, not to int, so unsigned values keep their type in the
    // condition.
    AttributeCondition<unsigned int> operator==(unsigned int aValue) const;
    AttributeCondition<unsigned int> operator!=(unsigned int aValue) const;
    AttributeCondition<unsigned int> operator>(unsigned int aValue) const;
    AttributeCondition<unsigned int> operator<(unsigned int aValue) const;
    AttributeCondition<unsigned int> operator>=(unsigned int aValue) const;
    AttributeCondition<unsigned int> operator<=(unsigned int aValue) const;

    AttributeCondition<String> operator==(const String& aValue) const;
    AttributeCondition<String> operator!=(const String& aValue) const;
    AttributeCondition<String> operator>(const String& aValue) const;
    AttributeCondition<String> operator<(const String& aValue) const;
    AttributeCondition<String> operator>=(const String& aValue) const;
    AttributeCondition<String> operator<=(const String& aValue) const;
    AttributeCondition<String> like(const String& aPattern) const;

    // These overloads are needed beside the String ones. A string literal converts to bool by a
    // standard conversion, which C++ prefers to any user-defined conversion to String. Without
    // them, sel["name"] == "x" would build a bool condition; with them it builds
    // AttributeCondition<String>.
    AttributeCondition<String> operator==(const char* aValue) const;
    AttributeCondition<String> operator!=(const char* aValue) const;
    AttributeCondition<String> operator>(const char* aValue) const;
    AttributeCondition<String> operator<(const char* aValue) const;
    AttributeCondition<String> operator>=(const char* aValue) const;
    AttributeCondition<String> operator<=(const char* aValue) const;

    // bool also gets the ordering operators, so every value type offers the same six comparisons.
    AttributeCondition<bool> operator==(bool aValue) const;
    AttributeCondition<bool> operator!=(bool aValue) const;
    AttributeCondition<bool> operator>(bool aValue) const;
    AttributeCondition<bool> operator<(bool aValue) const;
    AttributeCondition<bool> operator>=(bool aValue) const;
    AttributeCondition<bool> operator<=(bool aValue) const;

    // A float argument such as 2.5f lands here, while 2.5 is a double and takes the next set. The
    // two values stay distinct condition types.
    AttributeCondition<float> operator==(float aValue) const;
    AttributeCondition<float> operator!=(float aValue) const;
    AttributeCondition<float> operator>(float aValue) const;
    AttributeCondition<float> operator<(float aValue) const;
    AttributeCondition<float> operator>=(float aValue) const;
    AttributeCondition<float> operator<=(float aValue) const;

    AttributeCondition<double> operator==(double aValue) const;
    AttributeCondition<double> operator!=(double aValue) const;
    AttributeCondition<double> operator>(double aValue) const;
    AttributeCondition<double> operator<(double aValue) const;
    AttributeCondition<double> operator>=(double aValue) const;
    AttributeCondition<double> operator<=(double aValue) const;

    // Timestamp is taken by value here, whereas String is taken by const reference.
    AttributeCondition<Timestamp> operator==(Timestamp aValue) const;
    AttributeCondition<Timestamp> operator!=(Timestamp aValue) const;
    AttributeCondition<Timestamp> operator>(Timestamp aValue) const;
    AttributeCondition<Timestamp> operator<(Timestamp aValue) const;
    AttributeCondition<Timestamp> operator>=(Timestamp aValue) const;
    AttributeCondition<Timestamp> operator<=(Timestamp aValue) const;

private:
    // The name is sent on as written, with no link checked against myClass.
    String myName;
    // Classes are owned by their model (Class.h); the attribute keeps only the address.
    Class* myClass;
};

}  // namespace Kov

#endif
