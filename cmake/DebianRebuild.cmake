# Run by CPack after it has made the .deb (CPACK_POST_BUILD_SCRIPTS): the
# package is made again by dpkg-deb from CPack's own, so that the same
# sources give the same bytes wherever and whenever they are built, and with
# the one control field CPack cannot write.
#
#   - every file and folder gets a fixed mode (folders and programs 0755,
#     the rest 0644) and owner (root), whatever the builder's umask;
#   - every time stamp in the package (the ar members, each file) is
#     SOURCE_DATE_EPOCH (SourceDateEpoch.cmake);
#   - Built-Using names the source packages whose objects the static
#     program embeds (the C library's, the compiler's support library).
#
# CPACK_TEMPCONV_SOURCE_DIR and CPACK_TEMPCONV_STATIC_BUILT_USING are set in
# Packaging.cmake.
if(NOT CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_GENERATOR MATCHES "^DEB;")
  return()
endif()
set(source ${CPACK_TEMPCONV_SOURCE_DIR})

# SourceDateEpoch.cmake has set it when the builder did not.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no SOURCE_DATE_EPOCH: not set, no git history in ${source}, and no changelog date")
endif()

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
