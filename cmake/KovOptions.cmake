# KovOptions.cmake: the build's options and what each one needs.
#
#   KOV_BUILD_TESTS         test suites (needs GoogleTest)        top level: ON
#   KOV_BUILD_EXAMPLES      example applications                  top level: ON
#   KOV_BUILD_BENCH         kov-bench (Google Benchmark, SQLite)  OFF
#   KOV_BUILD_ODBC_DRIVERS  SQL Server and Access plug-ins        AUTO
#                           (needs unixODBC)
#   KOV_BUILD_ZELKOR        the model designer (needs wxWidgets)  top level: AUTO
#   KOV_SANITIZE            AddressSanitizer and UBSan            OFF
#   KOV_INSTALL             install rules and the package files   ON
#
# As a subproject (add_subdirectory, FetchContent) only the core and the
# plug-ins are built unless the application asks for more.
#
# A feature that depends on an optional package takes AUTO, ON or OFF: AUTO
# builds it when the package is found and otherwise says plainly, while
# configuring, what is left out and why; ON stops the configure when the
# package is missing; OFF leaves it out.  kov_resolve_feature() turns the
# option into KOV_WITH_<feature> (a true or false value) for the rest of
# the build.
include_guard(GLOBAL)

option(KOV_BUILD_TESTS "Build the test suites (needs GoogleTest)" ${PROJECT_IS_TOP_LEVEL})
option(KOV_BUILD_EXAMPLES "Build the example applications" ${PROJECT_IS_TOP_LEVEL})
option(KOV_BUILD_BENCH "Build the benchmark (needs Google Benchmark and SQLite)" OFF)
option(KOV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KOV_INSTALL "Generate Kov's install rules and package files" ON)

# kov_feature_option(<option> <default> <doc>): an AUTO/ON/OFF option.
function(kov_feature_option option default doc)
  set(${option} ${default} CACHE STRING "${doc}: AUTO, ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
endfunction()

# kov_resolve_feature(<feature> <option> <found> WHAT <text> NEEDS <text>)
#   Sets KOV_WITH_<feature> in the caller from the option's value and
#   whether its package was found (<found> is the variable find_package set).
#   WHAT names what the feature builds, NEEDS how to get the package.
function(kov_resolve_feature feature option found)
  cmake_parse_arguments(ARG "" "WHAT;NEEDS" "" ${ARGN})
  string(TOUPPER "${${option}}" value)
  set(enabled OFF)
  if(value STREQUAL "AUTO")
    if(${found})
      set(enabled ON)
    else()
      message(NOTICE "Kov: ${ARG_WHAT} not built: ${ARG_NEEDS} not found "
                     "(set ${option}=OFF to silence this)")
    endif()
  elseif(value)
    if(NOT ${found})
      message(FATAL_ERROR "Kov: ${option}=${${option}} asks for ${ARG_WHAT}, but "
                          "${ARG_NEEDS} not found")
    endif()
    set(enabled ON)
  endif()
  set(KOV_WITH_${feature} ${enabled} PARENT_SCOPE)
endfunction()

# kov_require_package(<package> <option> <debian packages> [find_package args])
#   find_package(<package>) for a feature that is ON, stopping with a clear
#   message naming the option and the packages to install when it is missing.
macro(kov_require_package package option debian)
  find_package(${package} ${ARGN} QUIET)
  if(NOT ${package}_FOUND)
    message(FATAL_ERROR "Kov: ${option} needs ${package}: install ${debian} "
                        "(scripts/install-deps installs everything), or "
                        "configure with -D${option}=OFF")
  endif()
endmacro()

# unixODBC: only the ODBC-based driver plug-ins need it.
kov_feature_option(KOV_BUILD_ODBC_DRIVERS AUTO
  "Build the ODBC driver plug-ins kovmqlm13 and kovmxsm13 (needs unixODBC)")
if(KOV_BUILD_ODBC_DRIVERS)
  find_package(ODBC QUIET)
endif()
kov_resolve_feature(ODBC KOV_BUILD_ODBC_DRIVERS ODBC_FOUND
  WHAT "the ODBC driver plug-ins (SQL Server, Access)"
  NEEDS "unixODBC's headers and library (Debian: unixodbc-dev)")

# wxWidgets: only the designer needs it.
if(PROJECT_IS_TOP_LEVEL)
  kov_feature_option(KOV_BUILD_ZELKOR AUTO "Build the model designer zelkor (needs wxWidgets)")
else()
  kov_feature_option(KOV_BUILD_ZELKOR OFF "Build the model designer zelkor (needs wxWidgets)")
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/zelkor/CMakeLists.txt)
  if(KOV_BUILD_ZELKOR)
    find_package(wxWidgets QUIET COMPONENTS core base)
  endif()
  kov_resolve_feature(ZELKOR KOV_BUILD_ZELKOR wxWidgets_FOUND
    WHAT "the model designer zelkor"
    NEEDS "wxWidgets 3.2 (Debian: libwxgtk3.2-dev)")
else()
  set(KOV_WITH_ZELKOR OFF)
endif()

# kov_quiet_gcc12_restrict(): GCC 12 reports "literal" + std::string as an
# overlapping copy (-Wrestrict) once optimised, a known false positive of
# that release (GCC bug 105651).  The tests and examples build text that way
# throughout, so they turn that one warning off under GCC 12; the libraries
# keep it.
macro(kov_quiet_gcc12_restrict)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
  endif()
endmacro()
