# The sources that read and write the flat-file store's formats, and the
# table that a class file is read into.  They need nothing from the core
# but the heap advice their tables follow (KOV_FILES_HEAP_SOURCES, in the
# core library for the plug-in), so the fuzz target builds them on their
# own with its own compiler.  The checksums come from ISA-L (pkg-config's
# libisal), which whoever builds them links.
set(KOV_FILES_FORMAT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FilesStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesChecksum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesClassFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesHeaderFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesLayoutFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesCommitMarker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesJournalFormat.cpp)
set(KOV_FILES_HEAP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../../core/foundation/HeapPages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../core/foundation/OsHeap.cpp)
