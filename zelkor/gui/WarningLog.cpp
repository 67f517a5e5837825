// WarningLog.cpp: warnings to "warning.log", everything else thrown.
#include <zelkor/gui/WarningLog.h>

#include <cstdio>

void warningLogHandler(Exception& anException) {
  // Anything that is not a warning is rethrown as a copy; a warning is appended as one line, and
  // the file is closed again each time.
  if (anException.getSeverity() != Exception::Warning) throw Exception(anException);
  std::FILE* log = std::fopen("warning.log", "a");
  if (log == nullptr) return;
  std::fprintf(log, "%s\n", anException.asString());
  std::fflush(log);
  std::fclose(log);
}
