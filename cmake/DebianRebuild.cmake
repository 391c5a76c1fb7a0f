# Run by CPack after it has made the .deb (CPACK_POST_BUILD_SCRIPTS): the
# package is made again by dpkg-deb from CPack's own, so that the same
# sources give the same bytes wherever and whenever they are built, and with
# the one control field CPack cannot write.
#
#   - every file and folder gets a fixed mode (folders and programs 0755,
#     the rest 0644) and owner (root), whatever the builder's umask;
#   - every time stamp in the package (the ar members, each file) is
#     SOURCE_DATE_EPOCH: the builder's, else the time of the last commit of
#     the source tree, else the date of the newest entry of
#     packaging/debian/changelog (a tree without git);
#   - Built-Using names the source packages whose objects the static
#     program embeds (the C library's, the compiler's support library).
#
# CPACK_TEMPCONV_SOURCE_DIR and CPACK_TEMPCONV_STATIC_BUILT_USING are set in
# Packaging.cmake.
if(NOT CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_GENERATOR MATCHES "^DEB;")
  return()
endif()
set(source ${CPACK_TEMPCONV_SOURCE_DIR})

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(epoch "")
  find_program(git_program git)
  if(git_program)
    execute_process(COMMAND ${git_program} -C ${source} log -1 --format=%ct OUTPUT_VARIABLE epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(epoch STREQUAL "")
    execute_process(COMMAND dpkg-parsechangelog -l ${source}/packaging/debian/changelog -S Timestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no SOURCE_DATE_EPOCH: not set, no git history in ${source}, and no changelog date")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${package} failed: ${status}")
  endif()

  if(CPACK_TEMPCONV_STATIC_BUILT_USING)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_TEMPCONV_STATIC_BUILT_USING}\nDescription:"
                         control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
  endif()

  # Modes and times: folders and files with an execute bit 0755, others
  # 0644; every time stamp the epoch (touch -h: a link itself, not its target).
  execute_process(
    COMMAND find ${tree} ( -type d -o -type f -perm /111 ) -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find ${tree} -type f ! -perm /111 -exec chmod 0644 {} + COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find ${tree} -exec touch -h -d @${epoch} {} + COMMAND_ERROR_IS_FATAL ANY)

  file(REMOVE ${package})
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build ${tree} ${package} OUTPUT_QUIET
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --build ${tree} failed: ${status}")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
