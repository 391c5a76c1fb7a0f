# The packages: in a build folder, `cpack -G DEB` makes the Debian package
# tempconv_<version>-1_<arch>.deb and `cpack -G RPM` the RPM
# tempconv-<version>-1.<arch>.rpm. Both hold /usr/bin/tempconv and
# /usr/share/man/man1/tempconv.1.gz from the install rules of the top
# level, the program without its .comment section (StripComment.cmake);
# the .deb adds the copyright file, the Debian changelog and a lintian
# override (DebianFiles.cmake), the RPM the licence (RpmFiles.cmake).
#
# Dependencies are computed from the libraries the binary really links, by
# dpkg-shlibdeps (so dpkg-dev and `file` must be installed to package) and
# by rpmbuild; a statically linked binary simply gets none.

set(CPACK_PACKAGE_NAME tempconv)
set(CPACK_PACKAGE_VENDOR "tempconv maintainers")
set(CPACK_PACKAGE_CONTACT "tempconv maintainers <maintainers@users.noreply.c-seed-6589b7b8.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert one temperature between Celsius and Fahrenheit")
# The extended description; dpkg shows its lines as they are broken here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "tempconv is a small interactive console program: it clears the screen,"
       "asks for a temperature and a choice (1: Celsius to Fahrenheit,"
       "2: Fahrenheit to Celsius), writes the result in single precision and"
       "waits for one key. It also runs with redirected input and output.")

# Every time stamp in a package is SOURCE_DATE_EPOCH: the builder's, else
# the last commit's time (SourceDateEpoch.cmake, read by cpack first).
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake")
set(CPACK_TEMPCONV_SOURCE_DIR "${PROJECT_SOURCE_DIR}")

# On Windows: `cpack` makes tempconv-<version>-win64.zip, one folder holding
# tempconv.exe (static, stripped: it needs only KERNEL32 and msvcrt) and
# README.md, packed again without owners (ZipRebuild.cmake, which needs
# python3).
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/ZipRebuild.cmake")
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed binaries carry no debugging information, as in any Debian
# package, and no .comment (the compilers' version strings, which the
# control file's Built-Using says better): StripComment.cmake removes
# it from the staged program.
set(CPACK_STRIP_FILES ON)
set(CPACK_TEMPCONV_OBJCOPY "${CMAKE_OBJCOPY}")
# Folders the installation makes get fixed modes, not the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                               WORLD_READ WORLD_EXECUTE)

# Debian and RPM distributions install manual pages compressed; a plain
# `cmake --install` keeps them as they are, so the compression happens in
# the package's staging copy.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/CompressManPages.cmake"
                            "${CMAKE_CURRENT_LIST_DIR}/StripComment.cmake")
# Then, in a .deb, the copyright file, the Debian changelog and the lintian
# override; in an RPM, the licence, and fixed modes and times.
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake"
     "${CMAKE_CURRENT_LIST_DIR}/RpmFiles.cmake")
# And once CPack has made the package, dpkg-deb makes it again with fixed
# modes, owners and times, and with the Built-Using field
# (DebianRebuild.cmake): the same sources give the same package bytes.
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianRebuild.cmake")

# A static program embeds objects of the C library and of the compiler's
# support libraries: Debian names their source packages and versions in
# Built-Using (Static-Built-Using, the newer field for exactly this, is not
# yet known to Debian 12's lintian, which warns of it). Here they are the
# packages that own the static C library and libgcc the link takes.
set(CPACK_TEMPCONV_STATIC_BUILT_USING "")
if(TEMPCONV_PROGRAM_LINK MATCHES "^static")
  set(embedded "")
  if(TEMPCONV_LIBC STREQUAL "musl")
    list(APPEND embedded ${TEMPCONV_MUSL_LIBC})
  else()
    foreach(library libc.a libstdc++.a libm.a)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library} OUTPUT_VARIABLE path
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND embedded ${path})
    endforeach()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND embedded ${path})
  set(sources "")
  foreach(path IN LISTS embedded)
    get_filename_component(path "${path}" REALPATH)
    execute_process(COMMAND dpkg-query --search "${path}" OUTPUT_VARIABLE owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(STATUS "Built-Using: no Debian package owns ${path}; the field is left out")
      set(sources "")
      break()
    endif()
    string(REGEX REPLACE ":.*$" "" owner "${owner}")
    execute_process(COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})" ${owner}
                    OUTPUT_VARIABLE source_package)
    list(APPEND sources "${source_package}")
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  list(JOIN sources ", " CPACK_TEMPCONV_STATIC_BUILT_USING)
endif()

include(Rpm)
include(CPack)
