# What clients and packagers get: the CMake package and pkg-config file, the
# documents every package carries, and the Debian packages CPack builds.
include(CMakePackageConfigHelpers)

# The file name clients load the component by.
get_target_property(ZEP_COMPONENT_SONAME_VERSION ZEPWyrPrintCtrlToolsOptions SOVERSION)
set(ZEP_COMPONENT_SONAME "libZEPWyrPrintCtrlToolsOptions.so.${ZEP_COMPONENT_SONAME_VERSION}")

# find_package(ZEPPrinterSettings): imported targets ZEPPrinterSettings::VN4CORE,
# ::ZEPAutomationInterfaces, ::ZEPWyrPrintCtrlToolsOptions (the component) and
# ::ZEPPrtPrintersSettingAutomation.
install(EXPORT ZEPPrinterSettingsTargets
  NAMESPACE ZEPPrinterSettings::
  DESTINATION "${ZEP_INSTALL_CMAKEDIR}"
  COMPONENT Development)
configure_package_config_file(
  cmake/ZEPPrinterSettingsConfig.cmake.in
  "${CMAKE_BINARY_DIR}/packaging/ZEPPrinterSettingsConfig.cmake"
  INSTALL_DESTINATION "${ZEP_INSTALL_CMAKEDIR}"
  PATH_VARS ZEP_INSTALL_COMPONENTDIR ZEP_INSTALL_INCLUDEDIR)
write_basic_package_version_file(
  "${CMAKE_BINARY_DIR}/packaging/ZEPPrinterSettingsConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
    "${CMAKE_BINARY_DIR}/packaging/ZEPPrinterSettingsConfig.cmake"
    "${CMAKE_BINARY_DIR}/packaging/ZEPPrinterSettingsConfigVersion.cmake"
  DESTINATION "${ZEP_INSTALL_CMAKEDIR}"
  COMPONENT Development)

# pkg-config: the prefix is found from the file's own place, so a tree
# installed under any prefix (a staging directory included) describes itself.
file(RELATIVE_PATH ZEP_PKGCONFIG_TO_PREFIX
  "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" ZEP_PKGCONFIG_TO_PREFIX "${ZEP_PKGCONFIG_TO_PREFIX}")
configure_file(cmake/zep-printer-settings.pc.in
  "${CMAKE_BINARY_DIR}/packaging/${ZEP_PACKAGE_NAME}.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${ZEP_PACKAGE_NAME}.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
  COMPONENT Development)

# Each Debian package carries its copyright and changelogs, compressed the
# way Debian's tools do it (gzip -9n: no name or time stamp inside).
set(ZEP_DEBIAN_REVISION 1)
set(ZEP_PACKAGE_VERSION "${PROJECT_VERSION}-${ZEP_DEBIAN_REVISION}")
find_program(ZEP_GZIP gzip REQUIRED)
set(changelogs "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
               "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz")
add_custom_command(
  OUTPUT ${changelogs}
  COMMAND "${ZEP_GZIP}" -9nc "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
          > "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  COMMAND "${ZEP_GZIP}" -9nc "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
          > "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz"
  DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
  COMMENT "Compressing the changelogs")
add_custom_target(zep_changelogs ALL DEPENDS ${changelogs})
foreach(package_component IN ITEMS Runtime Development)
  if(package_component STREQUAL "Runtime")
    set(doc_dir "${ZEP_INSTALL_DOCDIR}")
  else()
    set(doc_dir "${ZEP_INSTALL_DOCDIR}-dev")
  endif()
  install(FILES packaging/debian/copyright ${changelogs}
    DESTINATION "${doc_dir}" COMPONENT ${package_component})
endforeach()
# lintian's overrides, each with its reason, in the packages only: a
# component's install (CPack's) takes them, a whole install does not.
foreach(package IN ITEMS ${ZEP_PACKAGE_NAME} ${ZEP_PACKAGE_NAME}-dev)
  if(package STREQUAL ZEP_PACKAGE_NAME)
    set(package_component Runtime)
  else()
    set(package_component Development)
  endif()
  install(FILES packaging/debian/${package}.lintian-overrides
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME ${package}
    COMPONENT ${package_component} EXCLUDE_FROM_ALL)
endforeach()

# cpack -G DEB: zep-printer-settings (libraries, component, tool, options page) and
# zep-printer-settings-dev (headers, link names, CMake and pkg-config files).
set(CPACK_PACKAGE_NAME "${ZEP_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "The ZEP Printer Settings developers")
set(CPACK_PACKAGE_CONTACT "ZEP Printer Settings maintainers <maintainers@zep-printer-settings.org>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Each package's description starts with its own summary line. CPack puts
# the project's summary before it unless the summary is CPack's default, so
# the default it is.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${ZEP_DEBIAN_REVISION}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${ZEP_PACKAGE_NAME}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION admin)
# Beside what dpkg-shlibdeps finds from the symbols used: the repository
# files' STRICT tables need SQLite 3.37 at run time. (The finishing step
# below keeps the higher of this and what dpkg-shlibdeps says.)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libsqlite3-0 (>= 3.37)")
# The public libraries are registered through dpkg's ldconfig trigger, in
# place of the maintainer scripts CPack writes, which the finishing step
# drops (see cmake/ZEPDebianPackageFinish.cmake).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/triggers")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/ZEPDebianPackageFinish.cmake")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"printer settings component, administration tool and options page
The printer settings controller of a desktop application framework keeps
printer directories with their protection states, the new printer
directory, the driver configuration path and printer groups in the
framework's settings repository, in layers an administrator can set and
lock for every user of a site.

This package holds the component, the framework libraries it stands on,
zepprtadmin, the tool that shows, sets, locks, exports and imports the
settings, and zepprtoptions, the printer options page in a dialog of its
own (Qt 6), with its desktop entry.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "${ZEP_PACKAGE_NAME}-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${ZEP_PACKAGE_NAME} (= ${ZEP_PACKAGE_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
"printer settings component: development files
The printer settings controller of a desktop application framework keeps
printer settings in the framework's settings repository.

This package holds what a client of the component needs: the public
headers, the link names of the libraries, a CMake package
(find_package(ZEPPrinterSettings)) and a pkg-config file
(zep-printer-settings).")

include(CPack)
