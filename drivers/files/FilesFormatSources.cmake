# The sources that read and write the flat-file store's formats, and the
# table that a class file is read into.  They need nothing from the core, so
# the fuzz target builds them on their own with its own compiler.  The
# records take their blocks from the foundation's small-block pools, which
# the store compiles in itself: its symbols are hidden like the core's, so
# the plug-in keeps pools of its own beside the core's.  The checksums come
# from zlib (ZLIB::ZLIB), which whoever builds them links.
set(KOV_FILES_POOL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../../core/foundation/BlockPool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../core/foundation/PoolRegions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../core/foundation/SmallBlocks.cpp)
set(KOV_FILES_FORMAT_SOURCES
    ${KOV_FILES_POOL_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/FilesStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesChecksum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesClassFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesHeaderFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesLayoutFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesCommitMarker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesJournalFormat.cpp)
