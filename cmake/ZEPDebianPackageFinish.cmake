# Run by CPack after it built the packages (CPACK_POST_BUILD_SCRIPTS), on
# every Debian package among CPACK_PACKAGE_FILES, which it rebuilds with
# dpkg-deb:
#
# - CPack's own postinst and postrm, which only call ldconfig, are dropped.
#   dpkg's ldconfig trigger (packaging/debian/triggers) does that work, and a
#   package with a postrm and no conffiles stays in dpkg's database as
#   "config-files" after `dpkg -r`, for a purge that has nothing to do.
# - Depends names each package once: where the dependencies CPack found
#   (dpkg-shlibdeps) and those the project states name the same package,
#   the higher version stays.
find_program(ZEP_DPKG_DEB dpkg-deb REQUIRED)
find_program(ZEP_DPKG dpkg REQUIRED)

# Whether `script` is one of CPack's, which do nothing but call ldconfig.
function(zep_is_ldconfig_script script result)
  file(STRINGS "${script}" lines)
  set(${result} FALSE PARENT_SCOPE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line STREQUAL "#!/bin/sh" OR line STREQUAL "set -e"
       OR line STREQUAL "ldconfig" OR line STREQUAL "fi"
       OR line MATCHES "^if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then$")
      continue()
    endif()
    return()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# `depends` ("a (>= 1), b, a (>= 2)") with each package named once.
function(zep_merge_depends depends result)
  string(REPLACE ", " ";" given "${depends}")
  set(names "")
  set(entries "")
  # Each version with "_" after it: a CMake list keeps no empty first item.
  set(versions "")
  foreach(entry IN LISTS given)
    string(STRIP "${entry}" entry)
    if(entry MATCHES "^([a-z0-9][a-z0-9.+-]*)( \\(>= ([^)]+)\\))?$")
      set(name "${CMAKE_MATCH_1}")
      set(version "${CMAKE_MATCH_3}")
    else()
      # An alternative or another relation: kept as it is, once.
      set(name "${entry}")
      set(version "")
    endif()
    list(FIND names "${name}" index)
    if(index EQUAL -1)
      list(APPEND names "${name}")
      list(APPEND entries "${entry}")
      list(APPEND versions "${version}_")
      continue()
    endif()
    if(version STREQUAL "")
      continue()
    endif()
    list(GET versions ${index} kept)
    string(REGEX REPLACE "_$" "" kept "${kept}")
    set(higher TRUE)
    if(NOT kept STREQUAL "")
      execute_process(COMMAND "${ZEP_DPKG}" --compare-versions "${version}" gt "${kept}"
                      RESULT_VARIABLE compared)
      if(NOT compared EQUAL 0)
        set(higher FALSE)
      endif()
    endif()
    if(higher)
      list(REMOVE_AT entries ${index})
      list(INSERT entries ${index} "${entry}")
      list(REMOVE_AT versions ${index})
      list(INSERT versions ${index} "${version}_")
    endif()
  endforeach()
  list(JOIN entries ", " merged)
  set(${result} "${merged}" PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(name "${package}" NAME)
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/zep-finish/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  execute_process(COMMAND "${ZEP_DPKG_DEB}" --raw-extract "${package}" "${tree}"
                  COMMAND_ERROR_IS_FATAL ANY)
  foreach(script postinst postrm)
    if(EXISTS "${tree}/DEBIAN/${script}")
      zep_is_ldconfig_script("${tree}/DEBIAN/${script}" ldconfig_only)
      if(ldconfig_only)
        file(REMOVE "${tree}/DEBIAN/${script}")
      endif()
    endif()
  endforeach()
  file(READ "${tree}/DEBIAN/control" control)
  set(merged "")
  if(control MATCHES "\nDepends: ([^\n]*)")
    set(depends "${CMAKE_MATCH_1}")
    zep_merge_depends("${depends}" merged)
    string(REPLACE "\nDepends: ${depends}\n" "\nDepends: ${merged}\n" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
  endif()
  execute_process(COMMAND "${ZEP_DPKG_DEB}" --root-owner-group --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
  message(STATUS "Finished ${package}: no ldconfig scripts; Depends: ${merged}")
endforeach()
