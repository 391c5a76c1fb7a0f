# Run by CPack after CompressManPages.cmake and StripComment.cmake, in the
# staging folder of an RPM: the licence as usr/share/licenses/tempconv/LICENSE
# (the RPM's %license file), then fixed modes and times for everything, as
# the .deb gets them (DebianRebuild.cmake): folders and programs 0755,
# other files 0644, every time stamp SOURCE_DATE_EPOCH.
#
# CPACK_TEMPCONV_SOURCE_DIR (set in Packaging.cmake) is the source tree.
if(NOT CPACK_GENERATOR STREQUAL "RPM")
  return()
endif()
file(GLOB staged_usr LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*/usr" "${CPACK_TEMPORARY_DIRECTORY}/usr")
list(GET staged_usr 0 usr)
if(NOT IS_DIRECTORY "${usr}")
  message(FATAL_ERROR "no usr folder under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no SOURCE_DATE_EPOCH: not set, no recorded date or git history in "
                      "${CPACK_TEMPCONV_SOURCE_DIR}, and no changelog date")
endif()

set(licenses ${usr}/share/licenses/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${licenses})
configure_file(${CPACK_TEMPCONV_SOURCE_DIR}/LICENSE ${licenses}/LICENSE COPYONLY)

get_filename_component(staged ${usr} DIRECTORY)
execute_process(
  COMMAND find ${staged} ( -type d -o -type f -perm /111 ) -exec chmod 0755 {} +
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${staged} -type f ! -perm /111 -exec chmod 0644 {} + COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${staged} -exec touch -h -d @${epoch} {} + COMMAND_ERROR_IS_FATAL ANY)
