# tempconv_text_constants(<texts file> <header>)
#
# The program's texts that the tests expect (a file of name=text lines,
# which the CI scripts read as well) as C++ constants: first_prompt becomes
# `inline const std::string kFirstPrompt` in <header>. The only escapes the
# file allows (\r \n \\) mean the same in a C++ literal. The header is
# written only when it changes, so that a new configure rebuilds nothing,
# and a changed texts file configures again.
include_guard(GLOBAL)

function(tempconv_text_constants texts_file header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texts_file})
  file(STRINGS ${texts_file} lines REGEX "^[^#]")
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${texts_file})
  set(constants "// Written by cmake/TextConstants.cmake from ${source}.\n")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES [[^([a-z0-9_]+)=(([^\"]|\\[rn\\])*)$]])
      message(FATAL_ERROR "${texts_file}: not name=text with only the escapes \\r \\n \\\\: ${line}")
    endif()
    set(text "${CMAKE_MATCH_2}")
    string(REPLACE "_" ";" words "${CMAKE_MATCH_1}")
    set(constant k)
    foreach(word IN LISTS words)
      string(SUBSTRING "${word}" 0 1 first)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      string(APPEND constant "${first}${rest}")
    endforeach()
    string(APPEND constants "inline const std::string ${constant} = \"${text}\";\n")
  endforeach()
  set(before "")
  if(EXISTS ${header})
    file(READ ${header} before)
  endif()
  if(NOT before STREQUAL constants)
    file(WRITE ${header} "${constants}")
  endif()
endfunction()
