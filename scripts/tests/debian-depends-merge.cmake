# The Depends merge of cmake/ZEPDebianPackageFinish.cmake, on a table of
# cases: each package named once, the higher version kept (by dpkg's
# ordering, so 3.10 is above 3.9), alternatives and other relations kept as
# they are. Needs dpkg (the test is disabled where it is missing).
#   cmake -DFINISH_SCRIPT=cmake/ZEPDebianPackageFinish.cmake -P debian-depends-merge.cmake
set(CPACK_PACKAGE_FILES "")
include("${FINISH_SCRIPT}")

function(expect given expected)
  zep_merge_depends("${given}" merged)
  if(NOT merged STREQUAL expected)
    message(SEND_ERROR "\"${given}\" gave \"${merged}\", expected \"${expected}\"")
  endif()
endfunction()

expect("libsqlite3-0 (>= 3.37), libc6 (>= 2.34), libsqlite3-0 (>= 3.36.0), libstdc++6 (>= 11)"
       "libsqlite3-0 (>= 3.37), libc6 (>= 2.34), libstdc++6 (>= 11)")
expect("liba (>= 3.9), liba (>= 3.10)" "liba (>= 3.10)")
expect("liba (>= 1:1.0), liba (>= 2.0)" "liba (>= 1:1.0)")
expect("liba, liba (>= 2)" "liba (>= 2)")
expect("liba (>= 2), liba" "liba (>= 2)")
expect("liba (>= 1.0-1), liba (>= 1.0)" "liba (>= 1.0-1)")
expect("libb | libc, libb | libc, libd (= 1)" "libb | libc, libd (= 1)")
expect("zep-printer-settings (= 1.0.0-1)" "zep-printer-settings (= 1.0.0-1)")
