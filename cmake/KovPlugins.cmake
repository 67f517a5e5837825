# KovPlugins.cmake: how a driver plug-in is built.
#
# kov_add_driver_plugin(<target> SOURCES <file>... [LIBS <lib>...] [TEST_ONLY])
#
#   Builds <target> as a plug-in the core loads by name at run time: a
#   MODULE library named <target>.so (no "lib" prefix), placed beside the
#   core (KOV_OUTPUT_DIR) where the core looks for it, with every symbol
#   hidden but the entry `gdd` that the source marks KOV_DRIVER_ENTRY, and
#   linked against the core and LIBS.  Its run path is $ORIGIN, so the core
#   and anything else it needs from that directory are found beside it.
#
#   A product plug-in is also built whenever something that links Kov::core
#   is, installed beside the core and exported as Kov::<target>.  TEST_ONLY
#   plug-ins exist for the tests alone: built beside the core, never
#   installed or exported.
#
# kov_add_driver_library(<target> <source>...)
#
#   Builds <target> as a static library of a driver's code (or of code that
#   several drivers share), for linking into plug-ins and unit tests:
#   position-independent, every symbol hidden, so that nothing of it shows
#   beyond the plug-in it ends up in.
include_guard(GLOBAL)

function(kov_add_driver_library target)
  if(NOT ARGN)
    message(FATAL_ERROR "kov_add_driver_library(${target}): no sources given")
  endif()
  add_library(${target} STATIC ${ARGN})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(kov_add_driver_plugin target)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kov_add_driver_plugin(${target}): no SOURCES given")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kov_add_driver_plugin(${target}): unknown arguments "
                        "${ARG_UNPARSED_ARGUMENTS}")
  endif()

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE kovcorem13 ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${KOV_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON)
  if(ARG_TEST_ONLY)
    return()
  endif()

  add_library(Kov::${target} ALIAS ${target})
  add_dependencies(kov_core ${target})
  set_property(GLOBAL APPEND PROPERTY KOV_DRIVER_PLUGINS ${target})
  if(KOV_INSTALL)
    install(TARGETS ${target} EXPORT KovTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Kov_Runtime)
  endif()
endfunction()
