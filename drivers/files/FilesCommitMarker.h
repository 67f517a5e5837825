// FilesCommitMarker.h: the record of a decided commit.
//
// A commit first writes every new file beside the file it replaces, under
// the same name with ".kovtmp" appended.  Once all of them are safely on
// disk it writes the commit marker, naming the files of the commit; from
// then on the commit counts as done, and the renames that put the new files
// in place are finished by whoever finds the marker (the same commit, or
// the next open of the store after a crash).
//
// Format: the text "KOVCOMMIT1", the int32 number of names, each name as a
// text (a file name within the store's directory, no directory part), then
// the text "END".  A marker that is cut off or names anything but a plain
// file name is damaged and is not acted on.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_COMMIT_MARKER_H
#define KOV_DRIVERS_FILES_FILES_COMMIT_MARKER_H

#include <string>
#include <string_view>
#include <vector>

namespace Kov {

// The suffix of the new files of a commit and of a marker being written.
inline constexpr const char* kFilesTemporarySuffix = ".kovtmp";

// True for a name usable as a file of the store: not empty, not "." or
// "..", no "/" and no NUL.
bool isPlainFileName(std::string_view aName);

std::string encodeCommitMarker(const std::vector<std::string>& aNames);
bool decodeCommitMarker(std::string_view aBytes, std::vector<std::string>& aNames,
                        std::string& anError);

}  // namespace Kov

#endif
