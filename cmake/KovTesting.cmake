# kov_add_test_suite(<name> <glob directory> [RECURSE] [TIMEOUT seconds]
#                    [LIBS ...])
#
# Builds one GoogleTest executable from every .cpp file in a test folder (with
# RECURSE, also in its subfolders) and registers its cases with ctest.
# Sanitizer reports end the process, so a report fails the case that caused
# it.  A case still running after five minutes (a deadlock, a wait that never
# ends) is stopped and fails: the slowest case takes well under a minute, even
# under the sanitizers on a loaded machine.  A suite whose cases run the
# compiler over thousands of generated headers gives itself longer with
# TIMEOUT.
include(GoogleTest)
kov_require_package(GTest KOV_BUILD_TESTS "libgtest-dev and libgmock-dev")

function(kov_add_test_suite name dir)
  cmake_parse_arguments(ARG "RECURSE" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE kovcorem13 GTest::gtest GTest::gmock
                        GTest::gtest_main ${ARG_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()
