// FilesHeaderView.h: the store's header as this driver last read or wrote
// it.
//
// Every commit that changes what the store holds replaces the header file
// (it carries the generation of each class file, and the next object id).
// The view keeps the header file it read open, so that its identity on
// disk (device and inode) cannot pass to another file: as long as the
// header on disk is still that file, nothing was committed since, and the
// view is current without reading anything.
//
// Thread-safety: none; owned by one driver.
#ifndef KOV_DRIVERS_FILES_FILES_HEADER_VIEW_H
#define KOV_DRIVERS_FILES_FILES_HEADER_VIEW_H

#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesStore.h>

#include <string>

namespace Kov {

class FilesHeaderView {
public:
    explicit FilesHeaderView(FilesStore& aStore) : myStore(aStore) {}
    ~FilesHeaderView() { forget(); }
    FilesHeaderView(const FilesHeaderView&) = delete;
    FilesHeaderView& operator=(const FilesHeaderView&) = delete;

    // Whether the header on disk is still the one read; false when that
    // cannot be told.
    bool isCurrent();
    // Under a lock the caller holds: reads the header again unless the view
    // is current.  False, with a message, when it is missing, cannot be read
    // or is damaged; the view is then unknown.
    bool refresh(std::string& anError);
    // The same, reading it in any case.
    bool reload(std::string& anError);
    // Lets the header file go; the view is unknown until the next reload.
    void forget();

    const FilesHeader& header() const { return myHeader; }

private:
    FilesStore& myStore;
    FilesHeader myHeader;
    FileStamp myStamp;
    int myHandle = -1;
    bool myKnown = false;
};

}  // namespace Kov

#endif
