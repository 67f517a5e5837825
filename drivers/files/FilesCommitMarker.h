// FilesCommitMarker.h: the record of a decided commit.
//
// A commit first writes every new file beside the file it replaces, under
// the same name with ".kovtmp" appended.  Once all of them are safely on
// disk it writes the commit marker, naming the files of the commit; from
// then on the commit counts as done, and the renames that put the new files
// in place are finished by whoever finds the marker (the same commit, or
// the next open of the store after a crash).
//
// Format:
//   text "KOVCOMMIT"
//   uint32 1 when the identities below are known, 0 when the file system
//          keeps no generations of files (every identity is then 0)
//   the identity of the store's directory
//   int32 the number of files, then for each
//     text   its name (a file name within the store's directory, no
//            directory part)
//     the identity its new file had when the commit wrote it
//   text "END"
//   uint32 the CRC-32 of every byte before it (FilesChecksum.h)
// An identity is an inode number and a generation (FileSystem::identify),
// each as two uint32 halves, low first.  A marker that is cut off, fails
// its checksum or names anything but a plain file name is damaged and is
// not acted on.
//
// The identities let a marker that a crash brought back be finished
// safely: see FilesStore::commitLocked.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_COMMIT_MARKER_H
#define KOV_DRIVERS_FILES_FILES_COMMIT_MARKER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kov {

// The suffix of the new files of a commit and of a marker being written.
inline constexpr const char* kFilesTemporarySuffix = ".kovtmp";

// True for a name usable as a file of the store: not empty, not "." or
// "..", no "/" and no NUL.
bool isPlainFileName(std::string_view aName);

// The files a marker names, with the identities of the store's directory
// and of each new file the commit wrote (all 0 unless identified).
struct FilesMarkedFile {
    std::string name;
    uint64_t inode = 0;
    uint64_t generation = 0;

    bool operator==(const FilesMarkedFile&) const = default;
};
struct FilesCommitRecord {
    bool identified = false;
    uint64_t directoryInode = 0;
    uint64_t directoryGeneration = 0;
    std::vector<FilesMarkedFile> files;

    bool operator==(const FilesCommitRecord&) const = default;
};

// The identities of a record that is not identified are written as 0.
std::string encodeCommitMarker(const FilesCommitRecord& aRecord);
// False, with a message and aRecord untouched, for a damaged marker.
bool decodeCommitMarker(std::string_view aBytes, FilesCommitRecord& aRecord,
                        std::string& anError);

}  // namespace Kov

#endif
