# The RPM (`cpack -G RPM`, included by Packaging.cmake): the same program
# and manual page as the .deb, and the licence as
# /usr/share/licenses/tempconv/LICENSE (RpmFiles.cmake), packed so that the
# same sources give the same bytes. packaging/rpm/rpmlint.toml holds
# rpmlint's settings and filters, each with its reason.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# RPM summaries begin with a capital letter (Debian's synopsis does not).
set(CPACK_RPM_PACKAGE_SUMMARY "Convert one temperature between Celsius and Fahrenheit")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_COMPRESSION_TYPE xz)
# Installed where the paths say (CPack would make the package relocatable
# under /usr).
set(CPACK_PACKAGE_RELOCATABLE OFF)
# rpmbuild would read the static PIE's .gnu.hash section as a need for the
# dynamic loader (rtld(GNU_HASH)); the program needs no other package.
set(CPACK_RPM_PACKAGE_AUTOREQ OFF)
# The folders that the distribution's own filesystem package owns: the
# package owns only /usr/share/licenses/tempconv.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1 /usr/share/licenses)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/tempconv/LICENSE")
# Same bytes from the same sources:
#   - the build time in the header is SOURCE_DATE_EPOCH (SourceDateEpoch.cmake
#     sets it), and so is every file's time (RpmFiles.cmake);
#   - a fixed build host instead of the builder's name, and the
#     maintainers as the packager;
#   - no /usr/lib/.build-id links, no debuginfo package, and none of
#     rpmbuild's own post-install passes (compress, strip), which would
#     make the program's bytes differ from those of the .deb.
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
       "%define use_source_date_epoch_as_buildtime 1"
       "%define clamp_mtime_to_source_date_epoch 1"
       "%define _buildhost reproducible"
       "%define packager ${CPACK_PACKAGE_CONTACT}"
       "%define _build_id_links none"
       "%define debug_package %{nil}"
       "%define __os_install_post %{nil}")

# The RPM changelog, made from packaging/debian/changelog at configure time:
# each entry as `* <day> <month> <date> <year> <maintainer> - <version>`
# followed by its items as `- ` lines, newest first as in the Debian file.
set(tempconv_debian_changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tempconv_debian_changelog})
file(STRINGS ${tempconv_debian_changelog} tempconv_lines)
set(tempconv_rpm_changelog "")
set(tempconv_items "")
set(tempconv_version "")
foreach(line IN LISTS tempconv_lines)
  if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
    set(tempconv_version "${CMAKE_MATCH_1}")
    set(tempconv_items "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND tempconv_items "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND tempconv_items "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(tempconv_who "${CMAKE_MATCH_1}")
    set(tempconv_day "${CMAKE_MATCH_3}")
    if(tempconv_day LESS 10)
      set(tempconv_day "0${tempconv_day}")
    endif()
    string(APPEND tempconv_rpm_changelog
           "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${tempconv_day} ${CMAKE_MATCH_5} ${tempconv_who} - ${tempconv_version}\n"
           "${tempconv_items}\n")
  endif()
endforeach()
if(NOT tempconv_rpm_changelog MATCHES "^\\* [^\n]* - ${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}\n")
  message(WARNING "${tempconv_debian_changelog}: the newest entry is not "
                      "${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}")
endif()
string(STRIP "${tempconv_rpm_changelog}" tempconv_rpm_changelog)
file(WRITE ${PROJECT_BINARY_DIR}/rpm-changelog "${tempconv_rpm_changelog}\n")
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
