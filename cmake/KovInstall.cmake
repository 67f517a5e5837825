# KovInstall.cmake: what `cmake --install` puts where, and the package
# files that let other projects find it.
#
#   include/db/*.h                 the public headers, with db/Version.h
#   lib/libkovcorem13.so*          the core ...
#   lib/kov*m13.so                 ... and every driver plug-in beside it:
#                                  the core finds them through $ORIGIN
#   lib/cmake/Kov/                 KovConfig.cmake, KovConfigVersion.cmake
#                                  and the exported targets: Kov::core (an
#                                  interface target linking the library
#                                  Kov::kovcorem13) and one MODULE target
#                                  Kov::<plug-in> each
#   lib/pkgconfig/kov.pc           for builds without CMake
#   bin/zelkor                     the designer, when it is built
#   share/kov/examples/            the examples' sources
#
# Included last by the top-level CMakeLists.txt, once every target exists.
# The plug-ins install themselves (kov_add_driver_plugin).
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

set(KOV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kov)

install(TARGETS kovcorem13 kov_core EXPORT KovTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Kov_Runtime
                NAMELINK_COMPONENT Kov_Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/db/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/db
        COMPONENT Kov_Development FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/db/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/db COMPONENT Kov_Development)

if(TARGET zelkor)
  # The designer finds the core in the library directory, relative to
  # itself, wherever the prefix is.
  file(RELATIVE_PATH kov_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(zelkor PROPERTIES INSTALL_RPATH "$ORIGIN/${kov_bin_to_lib}")
  install(TARGETS zelkor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Kov_Runtime)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kov/examples COMPONENT Kov_Development)

# The CMake package.  A release with another minor version is another
# library (its name carries the version), so only the same major and minor
# version is compatible.
install(EXPORT KovTargets NAMESPACE Kov:: DESTINATION ${KOV_CMAKE_DIR}
        COMPONENT Kov_Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KovConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KovConfig.cmake
  INSTALL_DESTINATION ${KOV_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KovConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KovConfig.cmake ${PROJECT_BINARY_DIR}/KovConfigVersion.cmake
        DESTINATION ${KOV_CMAKE_DIR} COMPONENT Kov_Development)

# kov.pc finds its prefix from its own place, so the package may be
# installed under any prefix (cmake --install --prefix) or moved.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(KOV_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
else()
  set(KOV_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  set(KOV_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
else()
  set(KOV_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
file(RELATIVE_PATH KOV_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KOV_PC_TO_PREFIX "${KOV_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kov.pc.in ${PROJECT_BINARY_DIR}/kov.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kov.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT Kov_Development)
