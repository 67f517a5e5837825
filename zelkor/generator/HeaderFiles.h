// HeaderFiles.h: how the generator puts a header on disk.
//
// HeaderWriter::write replaces the file at aPath with aText and answers
// why it could not ("Permission denied", "No space left on device"), or an
// empty text when it did.  The text goes to a new file beside the target
// first, every write, the flush and the close are checked, and only a
// complete file is renamed over the old one: a header that cannot be
// written keeps its previous content.
//
// Tests derive their own writers to see what would be written and to make
// single files fail.
//
// Thread-safety: the default writer keeps no state.
#ifndef ZELKOR_GENERATOR_HEADER_FILES_H
#define ZELKOR_GENERATOR_HEADER_FILES_H

#include <string>

namespace zelkor {

class HeaderWriter {
public:
  virtual ~HeaderWriter() = default;
  virtual std::string write(const std::string& aPath, const std::string& aText);
};

// The directory the class headers go to: the model header's own directory
// ("." for a path without one).
std::string headerDirectory(const std::string& aModelHeaderPath);

}  // namespace zelkor

#endif
