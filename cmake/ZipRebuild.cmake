# Run by CPack after it has made the Windows ZIP (CPACK_POST_BUILD_SCRIPTS):
# CPack's ZIP records the owner and group of the user who packs it, so the
# ZIP is packed again by tools/zip_folder.py from its own files, in the same
# order under the same folder, without owners or extra fields: folders and
# tempconv.exe 0755, README.md 0644, every time SOURCE_DATE_EPOCH
# (SourceDateEpoch.cmake). The same sources give the same ZIP whoever packs it.
#
# CPACK_TEMPCONV_SOURCE_DIR is set in Packaging.cmake.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no SOURCE_DATE_EPOCH: not set, no recorded date or git history in "
                      "${CPACK_TEMPCONV_SOURCE_DIR}, and no changelog date")
endif()
find_program(tempconv_python NAMES python3 python REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  get_filename_component(top ${package} NAME_WLE)
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_DIRECTORY ${tree}/${top})
    message(FATAL_ERROR "${package} has no folder ${top}")
  endif()
  file(REMOVE ${package})
  execute_process(COMMAND ${tempconv_python} ${CPACK_TEMPCONV_SOURCE_DIR}/tools/zip_folder.py ${tree}/${top} ${package}
                          ${top} ${epoch} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
