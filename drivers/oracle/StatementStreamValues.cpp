// StatementStreamValues.cpp: the typed writes and reads of a statement
// stream, with the conversions and range checks between C++ types,
// declared variable types and the values a backend delivers.
#include <drivers/oracle/LobStream.h>
#include <drivers/oracle/StatementStream.h>
#include <drivers/oracle/StreamError.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Kov {

namespace {

// Unsigned counts as an integer type here, so signed values may go into it, subject to
// fitsDeclared.
bool isIntegerType(BindType aType) {
    return aType == BindType::Int || aType == BindType::Unsigned || aType == BindType::Long ||
           aType == BindType::Short;
}

bool isRealType(BindType aType) { return aType == BindType::Float || aType == BindType::Double; }

// Whether a number fits the declared integer type.
bool fitsDeclared(BindType aType, bool aNegative, std::uint64_t aMagnitude) {
    switch (aType) {
        // Unsigned takes 0 up to 4294967295; every negative value is refused.
        case BindType::Unsigned: return !aNegative && aMagnitude <= UINT32_MAX;
        // A negative value may have a magnitude one larger: -2147483648 fits, while 2147483648
        // does not.
        case BindType::Int: return aMagnitude <= (aNegative ? 2147483648ULL : INT32_MAX);
        case BindType::Short: return aMagnitude <= (aNegative ? 32768ULL : 32767ULL);
        // Long reaches the 64-bit limits through default; callers only get here with an integer
        // type.
        default: return aMagnitude <= (aNegative ? 9223372036854775808ULL : INT64_MAX);
    }
}

// The message names the variable and its declared type, so a mismatch can be traced to the bind
// declaration.
[[noreturn]] void incompatible(const BindVariable& aVariable, const char* aWhat) {
    throw StreamError(kStreamIncompatibleType, std::string("A value of type ") + aWhat +
                                                   " cannot go into :" + aVariable.name + "<" +
                                                   bindTypeName(aVariable) + ">");
}

[[noreturn]] void incompatibleRead(const char* aWhat) {
    throw StreamError(kStreamIncompatibleType,
                      std::string("The value read does not convert to ") + aWhat);
}

[[noreturn]] void outOfRange(const char* aWhat) {
    throw StreamError(kStreamValueOutOfRange,
                      std::string("The number does not fit the type ") + aWhat);
}

}  // namespace

// The next variable follows from how many values the current row holds: with myInputs {1, 2} and
// one value written, variable 2 is next.
const BindVariable& StatementStream::nextInput(const char* aWhat) {
    if (!isOpen()) throw StreamError(kStreamNotOpen, "The stream is not open");
    // A statement without inputs has size 0 on both sides, so any write to it throws here.
    if (myRow.size() >= myInputs.size()) {
        throw StreamError(kStreamRowMismatch,
                          std::string("A value of type ") + aWhat + " beyond the input variables");
    }
    return myVariables[myInputs[myRow.size()]];
}

void StatementStream::put(StreamValue aValue) {
    // run() empties myRow through its swap, so the next write starts a new row at the first input
    // variable.
    myRow.push_back(std::move(aValue));
    if (myRow.size() == myInputs.size()) run();
}

void StatementStream::writeInteger(std::int64_t aValue, bool aNegative, std::uint64_t aMagnitude,
                                   const char* aWhat) {
    const BindVariable& variable = nextInput(aWhat);
    // An integer going into a real variable becomes a double built from its sign and magnitude;
    // magnitudes above 2^53 may be rounded.
    if (isRealType(variable.type)) {
        put(StreamValue::ofReal(aNegative ? -static_cast<double>(aMagnitude)
                                          : static_cast<double>(aMagnitude)));
        return;
    }
    if (!isIntegerType(variable.type)) incompatible(variable, aWhat);
    // Writing the int 40000 into a short variable fails here, because 40000 exceeds 32767.
    if (!fitsDeclared(variable.type, aNegative, aMagnitude)) {
        throw StreamError(kStreamValueOutOfRange, "The number does not fit :" + variable.name +
                                                      "<" + bindTypeName(variable) + ">");
    }
    put(StreamValue::ofInteger(aValue));
}

void StatementStream::writeReal(double aValue, const char* aWhat) {
    const BindVariable& variable = nextInput(aWhat);
    // A real value is never rounded into an integer variable; it is refused.
    if (!isRealType(variable.type)) incompatible(variable, aWhat);
    put(StreamValue::ofReal(aValue));
}

namespace {

template <class T>
std::uint64_t magnitude(T aValue) {
    // Adding 1 before negating and again after avoids overflow at the minimum: for INT64_MIN, v+1
    // negated is 9223372036854775807, and plus 1 gives 9223372036854775808.
    if (aValue >= 0) return static_cast<std::uint64_t>(aValue);
    return static_cast<std::uint64_t>(-(static_cast<std::int64_t>(aValue) + 1)) + 1;
}

}  // namespace

StatementStream& StatementStream::operator<<(int aValue) {
    writeInteger(aValue, aValue < 0, magnitude(aValue), "int");
    return *this;
}

StatementStream& StatementStream::operator<<(unsigned int aValue) {
    writeInteger(aValue, false, aValue, "unsigned");
    return *this;
}

StatementStream& StatementStream::operator<<(long aValue) {
    writeInteger(aValue, aValue < 0, magnitude(aValue), "long");
    return *this;
}

StatementStream& StatementStream::operator<<(unsigned long aValue) {
    // Values above INT64_MAX are refused before the variable's type is looked at, and the error
    // names long.
    if (aValue > static_cast<unsigned long>(INT64_MAX)) outOfRange("long");
    writeInteger(static_cast<std::int64_t>(aValue), false, aValue, "unsigned long");
    return *this;
}

StatementStream& StatementStream::operator<<(short aValue) {
    writeInteger(aValue, aValue < 0, magnitude(aValue), "short");
    return *this;
}

StatementStream& StatementStream::operator<<(float aValue) {
    writeReal(aValue, "float");
    return *this;
}

StatementStream& StatementStream::operator<<(double aValue) {
    writeReal(aValue, "double");
    return *this;
}

StatementStream& StatementStream::operator<<(const std::string& aValue) {
    const BindVariable& variable = nextInput("text");
    if (variable.type != BindType::Char) incompatible(variable, "text");
    // The text must be strictly shorter than charSize, counted in bytes: char[10] takes up to 9
    // bytes.
    if (aValue.size() >= static_cast<std::size_t>(variable.charSize)) {
        throw StreamError(kStreamTextTooLarge,
                          "Input string value is too large to fit into the buffer");
    }
    put(StreamValue::ofText(aValue));
    return *this;
}

StatementStream& StatementStream::operator<<(const char* aValue) {
    // A null pointer is written as an empty text.
    return *this << std::string(aValue == nullptr ? "" : aValue);
}

StatementStream& StatementStream::operator<<(LobStream& aLob) {
    const BindVariable& variable = nextInput("LOB");
    if (!variable.isLob()) incompatible(variable, "LOB");
    // The declared-variable index is stored because boundLob takes that index. It is stored before
    // put(), because put() may run the statement, and run() collects the waiting LOBs.
    myPendingLobs.emplace_back(myInputs[myRow.size()], &aLob);
    aLob.waitFor(this);
    // A LOB input carries a Null value in the row.
    put(StreamValue());
    return *this;
}

template <class T>
void StatementStream::readInteger(T& aValue, const char* aWhat) {
    const StreamValue& value = take(aWhat);
    switch (value.kind) {
        // NULL reads as 0, and isNull() tells it apart from a real 0.
        case StreamValue::Null: aValue = 0; return;
        case StreamValue::Integer:
            // The low side is compared in int64 and the high side in uint64, so the max of
            // unsigned long does not wrap; -1 read into unsigned is below 0 and throws.
            if (value.integer < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (value.integer > 0 && static_cast<std::uint64_t>(value.integer) >
                                          static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
                outOfRange(aWhat);
            }
            aValue = static_cast<T>(value.integer);
            return;
        case StreamValue::Real:
            // A real must be whole and in range: 3.0 reads as 3, while 3.5 throws out of range.
            if (value.real != std::floor(value.real) ||
                value.real < static_cast<double>(std::numeric_limits<T>::min()) ||
                value.real > static_cast<double>(std::numeric_limits<T>::max())) {
                outOfRange(aWhat);
            }
            aValue = static_cast<T>(value.real);
            return;
        default: incompatibleRead(aWhat);
    }
}

template <class T>
void StatementStream::readReal(T& aValue, const char* aWhat) {
    const StreamValue& value = take(aWhat);
    switch (value.kind) {
        case StreamValue::Null: aValue = 0; return;
        // Integers convert to the real type, with rounding for large magnitudes in float.
        case StreamValue::Integer: aValue = static_cast<T>(value.integer); return;
        case StreamValue::Real: aValue = static_cast<T>(value.real); return;
        default: incompatibleRead(aWhat);
    }
}

StatementStream& StatementStream::operator>>(int& aValue) {
    readInteger(aValue, "int");
    return *this;
}

StatementStream& StatementStream::operator>>(unsigned int& aValue) {
    readInteger(aValue, "unsigned");
    return *this;
}

StatementStream& StatementStream::operator>>(long& aValue) {
    readInteger(aValue, "long");
    return *this;
}

StatementStream& StatementStream::operator>>(unsigned long& aValue) {
    readInteger(aValue, "unsigned long");
    return *this;
}

StatementStream& StatementStream::operator>>(short& aValue) {
    readInteger(aValue, "short");
    return *this;
}

StatementStream& StatementStream::operator>>(float& aValue) {
    readReal(aValue, "float");
    return *this;
}

StatementStream& StatementStream::operator>>(double& aValue) {
    readReal(aValue, "double");
    return *this;
}

StatementStream& StatementStream::operator>>(std::string& aValue) {
    const StreamValue& value = take("text");
    switch (value.kind) {
        // NULL reads as an empty text.
        case StreamValue::Null: aValue.clear(); break;
        case StreamValue::Text: aValue = value.text; break;
        // Integers arrive as decimal text; reals and LOBs are refused.
        case StreamValue::Integer: aValue = std::to_string(value.integer); break;
        default: incompatibleRead("text");
    }
    return *this;
}

StatementStream& StatementStream::operator>>(LobStream& aLob) {
    const StreamValue& value = take("LOB");
    if (value.kind == StreamValue::Null) {
        // NULL attaches no locator.
        aLob.attach(nullptr);
    } else if (value.kind == StreamValue::Lob) {
        // The LobStream shares the row's StreamLob, which stays readable until the next fetch.
        aLob.attach(value.lob);
    } else {
        incompatibleRead("LOB");
    }
    return *this;
}

}  // namespace Kov
