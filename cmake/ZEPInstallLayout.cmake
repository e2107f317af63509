# Where everything goes, installed and in the build tree alike.
#
# The build tree mirrors the installed layout (bin/, the library directory,
# the component's private directory below it), so every run path is relative
# to the binary that carries it ($ORIGIN) and the same in both: an installed
# or copied tree finds its libraries without LD_LIBRARY_PATH, and no binary
# points into the build tree.
include(GNUInstallDirs)

# The component and the automation implementation are plug-ins: the
# framework loads them, nobody links them by name, so they live in a
# directory of their own rather than on the linker's search path.
set(ZEP_PACKAGE_NAME zep-printer-settings)
set(ZEP_INSTALL_COMPONENTDIR "${CMAKE_INSTALL_LIBDIR}/${ZEP_PACKAGE_NAME}" CACHE STRING
    "Directory of the component and its automation implementation, below the prefix")
# Public headers sit under one prefix of their own: framework names such as
# IUnknown.h would collide in the include directory itself.
set(ZEP_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/zep")
set(ZEP_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ZEPPrinterSettings")
# Each package's documents (copyright, changelogs, the tool's README) go to
# share/doc/<package>, as Debian keeps them.
set(ZEP_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZEP_PACKAGE_NAME}")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/archive")

# Run paths are the installed ones from the start.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_SKIP_INSTALL_RPATH OFF)

# "$ORIGIN/<relative path from `from` to `to`>", both below the prefix.
function(zep_origin_path out from to)
  file(RELATIVE_PATH relative "/${from}" "/${to}")
  string(REGEX REPLACE "/$" "" relative "${relative}")
  if(relative STREQUAL "")
    set(${out} "$ORIGIN" PARENT_SCOPE)
  else()
    set(${out} "$ORIGIN/${relative}" PARENT_SCOPE)
  endif()
endfunction()

zep_origin_path(ZEP_LIBDIR_FROM_BINDIR "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_LIBDIR}")
zep_origin_path(ZEP_COMPONENTDIR_FROM_BINDIR "${CMAKE_INSTALL_BINDIR}" "${ZEP_INSTALL_COMPONENTDIR}")
zep_origin_path(ZEP_LIBDIR_FROM_COMPONENTDIR "${ZEP_INSTALL_COMPONENTDIR}" "${CMAKE_INSTALL_LIBDIR}")

# Every executable finds the libraries and the plug-ins: the programs built
# here load the component by its SONAME.
set(CMAKE_INSTALL_RPATH "${ZEP_LIBDIR_FROM_BINDIR};${ZEP_COMPONENTDIR_FROM_BINDIR}")

# A shared library of the project: versioned, with its SONAME, installed
# with its export set. COMPONENT puts it in the plug-in directory, where it
# finds the other plug-in beside it and the libraries above it.
function(zep_shared_library target)
  cmake_parse_arguments(PARSE_ARGV 1 ZEP "COMPONENT" "" "")
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(ZEP_COMPONENT)
    set(destination "${ZEP_INSTALL_COMPONENTDIR}")
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${ZEP_INSTALL_COMPONENTDIR}"
      INSTALL_RPATH "$ORIGIN;${ZEP_LIBDIR_FROM_COMPONENTDIR}")
  else()
    set(destination "${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  install(TARGETS ${target} EXPORT ZEPPrinterSettingsTargets
    LIBRARY DESTINATION "${destination}"
      COMPONENT Runtime
      NAMELINK_COMPONENT Development)
endfunction()
