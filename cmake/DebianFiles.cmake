# Run by CPack after CompressManPages.cmake and StripComment.cmake, in the
# staging folder of a .deb: the files a Debian package carries besides the
# program, which a plain `cmake --install` leaves out.
#
#   usr/share/doc/tempconv/copyright             machine-readable, the
#                                                licence text from LICENSE
#   usr/share/doc/tempconv/changelog.Debian.gz   packaging/debian/changelog
#   usr/share/lintian/overrides/tempconv         packaging/debian/lintian-overrides
#
# CPACK_TEMPCONV_SOURCE_DIR (set in Packaging.cmake) is the source tree.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(source ${CPACK_TEMPCONV_SOURCE_DIR})
file(GLOB staged_usr LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*/usr" "${CPACK_TEMPORARY_DIRECTORY}/usr")
list(GET staged_usr 0 usr)
if(NOT IS_DIRECTORY "${usr}")
  message(FATAL_ERROR "no usr folder under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
set(doc ${usr}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc} ${usr}/share/lintian/overrides)

# The licence: LICENSE's text after its copyright line, as the Expat
# paragraph of the copyright format (each line indented, blank lines as ".").
file(STRINGS ${source}/LICENSE licence_lines)
set(copyright_holder "")
set(licence_text "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright_holder "${CMAKE_MATCH_1}")
  elseif(copyright_holder AND line STREQUAL "")
    string(APPEND licence_text " .\n")
  elseif(copyright_holder)
    string(APPEND licence_text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" licence_text "${licence_text}")
if(NOT copyright_holder OR NOT licence_text MATCHES "Permission is hereby granted")
  message(FATAL_ERROR "${source}/LICENSE: no copyright line followed by the MIT licence text")
endif()
file(WRITE ${doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${copyright_holder}\n"
     "License: Expat\n"
     "${licence_text}")

configure_file(${source}/packaging/debian/changelog ${doc}/changelog.Debian COPYONLY)
execute_process(COMMAND gzip -9nf ${doc}/changelog.Debian RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${doc}/changelog.Debian failed: ${status}")
endif()
configure_file(${source}/packaging/debian/lintian-overrides ${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME}
               COPYONLY)
file(CHMOD_RECURSE ${doc} ${usr}/share/lintian FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
