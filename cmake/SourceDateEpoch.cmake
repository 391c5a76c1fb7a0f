# Read by cpack before it makes any package (CPACK_PROJECT_CONFIG_FILE):
# every time stamp in a package is SOURCE_DATE_EPOCH, so that the same
# sources give the same package bytes at any time. The builder's own value
# wins; without one it is the commit's time that git archive wrote into
# packaging/source-date-epoch (a source archive: `$Format:%ct$` in the
# repository, see .gitattributes), else the time of the last commit of the
# source tree, and in a tree without either the date of the newest entry of
# packaging/debian/changelog.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  return()
endif()
set(tempconv_epoch "")
if(EXISTS ${CPACK_TEMPCONV_SOURCE_DIR}/packaging/source-date-epoch)
  file(STRINGS ${CPACK_TEMPCONV_SOURCE_DIR}/packaging/source-date-epoch tempconv_epoch LIMIT_COUNT 1)
  if(tempconv_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${tempconv_epoch})
    return()
  endif()
  set(tempconv_epoch "")
endif()
find_program(tempconv_git git)
if(tempconv_git)
  execute_process(COMMAND ${tempconv_git} -C ${CPACK_TEMPCONV_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE tempconv_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE tempconv_status)
  if(NOT tempconv_status EQUAL 0)
    set(tempconv_epoch "")
  endif()
endif()
if(tempconv_epoch STREQUAL "")
  find_program(tempconv_parsechangelog dpkg-parsechangelog)
  if(tempconv_parsechangelog)
    execute_process(COMMAND ${tempconv_parsechangelog} -l ${CPACK_TEMPCONV_SOURCE_DIR}/packaging/debian/changelog
                            -S Timestamp OUTPUT_VARIABLE tempconv_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()
if(tempconv_epoch MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} ${tempconv_epoch})
else()
  message(WARNING "SOURCE_DATE_EPOCH is not set and neither a recorded date, git nor the changelog gives one: "
                  "the package's time stamps are the files' own")
endif()
