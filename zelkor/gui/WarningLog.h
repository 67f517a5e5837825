// WarningLog.h: the exception handler zelkor installs in the library.
//
// Errors and fatal errors are thrown, as a Kov::Exception, to the command
// that called the library, which shows them.  Warnings do not interrupt
// anything: each is appended as one line (its full text) to "warning.log"
// in the working directory, which is created when missing and never
// truncated.  A log that cannot be written loses the warning silently.
//
// Thread-safety: the library serialises calls of its handler.
#ifndef ZELKOR_GUI_WARNING_LOG_H
#define ZELKOR_GUI_WARNING_LOG_H

#include <db/lib.h>

void warningLogHandler(Exception& anException);

#endif
