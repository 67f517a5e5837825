// Exception.h: the library's error object and its one replaceable handler.
//
// Every error the library or a driver detects is built as an Exception
// (severity, short code, context "Class::method", message) and passed to
// handle(), which calls the process-wide handler.  The default handler writes
// warnings to standard error and throws a copy of everything else; an
// application may install its own with setExceptionHandler.  handle() itself
// never throws on its own and never ends the process: after it returns from a
// Fatal error the raiser ends the process with exit code 1; after a Warning
// the raiser goes on; after an Error the raiser decides.
//
// An Exception owns heap copies of its three texts, so it never points into
// the raiser's buffers.  asString() builds "<PREFIX><context> [<code>]
// <message>" (cut to 1023 characters) in a buffer inside the object.
//
// Every code the library and its drivers raise, what it means and what the
// caller does about it: docs/errors.md.
//
// It is also a std::exception, so that an application's last-resort
// `catch (const std::exception&)` catches the library's errors; what()
// gives the same text as asString().
//
// Thread-safety: an Exception object is not shared between threads.  The
// installed handler is process-wide: installing it and every call of it are
// serialised by one recursive lock, so at most one thread runs the handler at
// a time.  That lock is the last one the library ever takes: a handler must
// not wait for another thread that is itself raising.
#ifndef KOV_DB_EXCEPTION_H
#define KOV_DB_EXCEPTION_H

#include <db/Export.h>
#include <db/Mutex.h>

#include <exception>

namespace Kov {

class KOV_API Exception : public std::exception {
public:
    enum Severity { Fatal = 0, Error = 1, Warning = 2 };

    // Copies the three texts; a null text counts as "".
    Exception(Severity aSeverity, const char* aCode, const char* aContext,
              const char* aMessage);
    Exception(const Exception& anOther);
    Exception& operator=(const Exception& anOther);
    ~Exception() override;

    Severity getSeverity() const { return mySeverity; }
    const char* getCode() const { return myCode; }
    const char* getContext() const { return myContext; }
    const char* getMessage() const { return myMessage; }

    // The full text, e.g. "ERROR IN Timestamp::parseString [E_TSPARSE] ...".
    // The pointer stays valid until the exception is destroyed or asString()
    // runs again on it.
    const char* asString() const;

    // The text of asString(), for handlers of std::exception; the same
    // lifetime rules apply.
    const char* what() const noexcept override;

    // Hands the exception to the installed handler, on the calling thread.
    void handle();

    // Installs the handler that handle() calls from now on, on every thread.
    // A null handler puts the default one back.
    static void setExceptionHandler(void (*aHandler)(Exception&));

protected:
    // A new heap copy (new[]) of aText; null gives "".
    static char* copy(const char* aText);

private:
    // Warnings go to standard error; Fatal and Error are thrown as a copy.
    static void defaultExceptionHandler(Exception& anException);

    // Replaces the three texts with copies of the given ones; on a failed
    // allocation nothing changes and nothing leaks.
    void assignTexts(const char* aCode, const char* aContext, const char* aMessage);

    static constexpr int TextBufferSize = 1024;

    Severity mySeverity;
    char* myCode;
    char* myContext;
    char* myMessage;
    mutable char myTextBuffer[TextBufferSize];

    static void (*myExceptionHandler)(Exception&);
    static Mutex myMutex;
};

}  // namespace Kov

#endif
