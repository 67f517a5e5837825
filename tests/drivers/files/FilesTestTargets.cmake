# What the flat-file driver's tests need besides their suite: the second
# programs of the end-to-end and multi-process tests and the fuzz target.
# Included by tests/CMakeLists.txt after the suite kov_files_tests is
# defined.
add_executable(kov_files_store_reader ${CMAKE_CURRENT_LIST_DIR}/reader/StoreReader.cpp)
target_link_libraries(kov_files_store_reader PRIVATE kovcorem13)
# The writer that several processes run at once on one store.
add_executable(kov_files_store_writer ${CMAKE_CURRENT_LIST_DIR}/writer/StoreWriter.cpp)
target_link_libraries(kov_files_store_writer PRIVATE kovcorem13)
add_dependencies(kov_files_tests kov_files_store_reader kov_files_store_writer kovflsm13)
target_compile_definitions(kov_files_tests PRIVATE
  KOV_FILES_STORE_READER="$<TARGET_FILE:kov_files_store_reader>"
  KOV_FILES_STORE_WRITER="$<TARGET_FILE:kov_files_store_writer>"
  KOV_FILES_PLUGIN="$<TARGET_FILE:kovflsm13>")

include(${CMAKE_CURRENT_LIST_DIR}/fuzz/FilesFuzz.cmake)
