// Exception.cpp: the error object, its text form and the handler dispatch.
//
// The texts are heap copies so that an exception can outlive the buffers of
// whoever raised it (the default handler throws a copy up through frames
// that are gone by the time it is caught).  Dispatch goes through one
// function pointer guarded by a recursive lock: a handler that raises again
// on its own thread re-enters, while other threads wait their turn.
#include <db/Exception.h>

#include "core/foundation/RaisedErrors.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Kov {

void (*Exception::myExceptionHandler)(Exception&) = &Exception::defaultExceptionHandler;
Mutex Exception::myMutex;

namespace {

// Errors handed to the handler on this thread (RaisedErrors.h).
thread_local std::uint64_t theErrorsRaised = 0;

const char* severityPrefix(Exception::Severity aSeverity) {
    switch (aSeverity) {
    case Exception::Fatal:
        return "FATAL ERROR IN ";
    case Exception::Error:
        return "ERROR IN ";
    case Exception::Warning:
        return "WARNING IN ";
    }
    return "ERROR IN ";  // a value outside the enumeration reads as an error
}

}  // namespace

Exception::Exception(Severity aSeverity, const char* aCode, const char* aContext,
                     const char* aMessage)
    : mySeverity(aSeverity), myCode(nullptr), myContext(nullptr), myMessage(nullptr) {
    myTextBuffer[0] = '\0';
    assignTexts(aCode, aContext, aMessage);
}

Exception::Exception(const Exception& anOther)
    : std::exception(anOther), mySeverity(anOther.mySeverity), myCode(nullptr), myContext(nullptr),
      myMessage(nullptr) {
    myTextBuffer[0] = '\0';
    assignTexts(anOther.myCode, anOther.myContext, anOther.myMessage);
}

Exception& Exception::operator=(const Exception& anOther) {
    if (this != &anOther) {
        assignTexts(anOther.myCode, anOther.myContext, anOther.myMessage);
        mySeverity = anOther.mySeverity;
    }
    return *this;
}

Exception::~Exception() {
    delete[] myCode;
    delete[] myContext;
    delete[] myMessage;
}

char* Exception::copy(const char* aText) {
    if (aText == nullptr) aText = "";
    size_t size = std::strlen(aText) + 1;
    char* result = new char[size];
    std::memcpy(result, aText, size);
    return result;
}

void Exception::assignTexts(const char* aCode, const char* aContext, const char* aMessage) {
    // All three copies exist before any old text is released.
    std::unique_ptr<char[]> code(copy(aCode));
    std::unique_ptr<char[]> context(copy(aContext));
    std::unique_ptr<char[]> message(copy(aMessage));
    delete[] myCode;
    delete[] myContext;
    delete[] myMessage;
    myCode = code.release();
    myContext = context.release();
    myMessage = message.release();
}

const char* Exception::asString() const {
    // snprintf cuts the text at TextBufferSize - 1 characters and always
    // terminates it.
    std::snprintf(myTextBuffer, TextBufferSize, "%s%s [%s] %s", severityPrefix(mySeverity),
                  myContext, myCode, myMessage);
    return myTextBuffer;
}

const char* Exception::what() const noexcept { return asString(); }

void Exception::handle() {
    // Counted before the handler runs: a handler that throws has still
    // been given the error.
    if (mySeverity != Warning) ++theErrorsRaised;
    MutexGuard guard(myMutex);
    myExceptionHandler(*this);
}

std::uint64_t errorsRaisedOnThisThread() { return theErrorsRaised; }

void Exception::setExceptionHandler(void (*aHandler)(Exception&)) {
    MutexGuard guard(myMutex);
    myExceptionHandler = aHandler != nullptr ? aHandler : &Exception::defaultExceptionHandler;
}

void Exception::defaultExceptionHandler(Exception& anException) {
    if (anException.getSeverity() == Warning) {
        std::fprintf(stderr, "%s\n", anException.asString());
        std::fflush(stderr);
        return;
    }
    throw Exception(anException);
}

}  // namespace Kov
