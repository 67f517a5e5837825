// HeaderFiles.cpp: writing a header completely or not at all.
#include <zelkor/generator/HeaderFiles.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelkor {

namespace {

std::string reason(int anErrno) { return std::strerror(anErrno); }

// Writes every byte of aText to aFile; the errno of the failure, or 0.
int writeAll(int aFile, const std::string& aText) {
  // Loops because write may accept fewer bytes than asked; 10000 bytes taken 4096 at a time need
  // three calls. An interrupted call is retried.
  const char* at = aText.data();
  size_t left = aText.size();
  while (left > 0) {
    ssize_t written = ::write(aFile, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    at += written;
    left -= static_cast<size_t>(written);
  }
  return 0;
}

// Same directory as the target, so the rename stays on one filesystem; pid and counter separate
// processes and calls, and O_EXCL refuses a name already there.
std::string siblingName(const std::string& aPath) {
  static unsigned counter = 0;
  return aPath + ".zelkor-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

std::string HeaderWriter::write(const std::string& aPath, const std::string& aText) {
  std::string temporary = siblingName(aPath);
  int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return reason(errno);
  int failure = writeAll(file, aText);
  // fsync before the rename, so the content is on disk before it replaces the old file.
  if (failure == 0 && ::fsync(file) != 0) failure = errno;
  if (::close(file) != 0 && failure == 0) failure = errno;
  // The rename happens only after every earlier step succeeded; on any failure the temporary is
  // removed and the target keeps its old content.
  if (failure == 0 && std::rename(temporary.c_str(), aPath.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return reason(failure);
  }
  return std::string();
}

std::string headerDirectory(const std::string& aModelHeaderPath) {
  std::string::size_type slash = aModelHeaderPath.rfind('/');
  // "out/Cars.h" gives "out"; "Cars.h" gives ".".
  if (slash == std::string::npos) return ".";
  return aModelHeaderPath.substr(0, slash);
}

}  // namespace zelkor
