# Builds the flat-file fuzz target with clang (as a project of its own) and
# registers two tests: a replay of the seed corpus, and a short fuzzing run
# bounded in time that starts from it.  Included by tests/CMakeLists.txt.
find_program(KOV_CLANGXX NAMES clang++ clang++-14)
if(NOT KOV_CLANGXX)
  message(WARNING "clang++ not found: the flat-file fuzz target is not built")
  return()
endif()

include(ExternalProject)
set(KOV_FILES_FUZZ_DIR ${PROJECT_BINARY_DIR}/files-fuzz)
ExternalProject_Add(kov_files_fuzz
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${KOV_FILES_FUZZ_DIR}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KOV_CLANGXX}
             -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DKOV_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

set(fuzzer ${KOV_FILES_FUZZ_DIR}/kov_files_fuzz)
set(seeds ${CMAKE_CURRENT_LIST_DIR}/corpus)
set(found ${KOV_FILES_FUZZ_DIR}/found)
file(MAKE_DIRECTORY ${found})
set(fuzz_env "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")

add_test(NAME FilesFormatFuzz.ReplaySeedCorpus COMMAND ${fuzzer} -runs=0 ${seeds})
# New inputs go to the build tree; the seeds in the source tree stay as
# they are.
add_test(NAME FilesFormatFuzz.ShortRun
         COMMAND ${fuzzer} -max_total_time=20 -max_len=4096 -timeout=10
                 -rss_limit_mb=2048 -print_final_stats=1 ${found} ${seeds})
set_tests_properties(FilesFormatFuzz.ReplaySeedCorpus FilesFormatFuzz.ShortRun
                     PROPERTIES ENVIRONMENT "${fuzz_env}")
