# For the static musl build (cmake/toolchains/x86_64-linux-musl.cmake),
# included once the program's targets exist: every standard header that the
# program's sources include must compile on musl's C headers
# and link without the C++ library. A header that needs the C++ library's
# compiled parts (its locale, as <string>, <iterator> and <chrono> do)
# fails here with its name, not later in the middle of the build.
if(TEMPCONV_TESTS)
  message(FATAL_ERROR "The musl build has no test suite (the tests need the C++ library built for "
                      "glibc); configure it with -DTEMPCONV_TESTS=OFF and test its program with "
                      ".ci/steps/25-musl.sh")
endif()
if(TEMPCONV_SANITIZE)
  message(FATAL_ERROR "The sanitizers need glibc: configure the musl build without TEMPCONV_SANITIZE")
endif()

# The sources this build compiles into the program (the platform files
# CMake chose, not the other platforms'), and every header of src/ they
# include, followed from include to include.
set(pending "")
foreach(target IN ITEMS tempconv ${TEMPCONV_LAYERS})
  if(NOT target STREQUAL "tempconv")
    set(target tempconv_${target})
  endif()
  get_target_property(target_sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS target_sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source ${target_dir}/${source})
    endif()
    list(APPEND pending ${source})
  endforeach()
endforeach()
set(seen "")
set(tempconv_headers "")
while(pending)
  list(POP_FRONT pending source)
  if(source IN_LIST seen OR NOT EXISTS "${source}")
    continue()
  endif()
  list(APPEND seen ${source})
  file(STRINGS ${source} lines REGEX "^#include [<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include <([^>]+)>")
      list(APPEND tempconv_headers ${CMAKE_MATCH_1})
    elseif(line MATCHES "^#include \"([^\"]+)\"")
      list(APPEND pending ${PROJECT_SOURCE_DIR}/src/${CMAKE_MATCH_1})
    endif()
  endforeach()
endwhile()
list(REMOVE_DUPLICATES tempconv_headers)
list(SORT tempconv_headers)

# <header>...: compiles and links a program including them; result in `variable`.
function(tempconv_musl_probe variable)
  set(source "")
  foreach(header IN LISTS ARGN)
    string(APPEND source "#include <${header}>\n")
  endforeach()
  string(APPEND source "int main() { return 0; }\n")
  set(file ${CMAKE_BINARY_DIR}/CMakeFiles/musl_probe.cpp)
  file(WRITE ${file} "${source}")
  try_compile(tempconv_musl_probe_result ${CMAKE_BINARY_DIR}/musl_probe SOURCES ${file} CXX_STANDARD 20
              CXX_STANDARD_REQUIRED ON OUTPUT_VARIABLE output)
  # try_compile keeps its result in the cache; each probe asks afresh.
  set(${variable} ${tempconv_musl_probe_result} PARENT_SCOPE)
  unset(tempconv_musl_probe_result CACHE)
  set(${variable}_OUTPUT "${output}" PARENT_SCOPE)
endfunction()

message(CHECK_START "Checking that the headers of the program's sources build on musl without the C++ library")
tempconv_musl_probe(all_work ${tempconv_headers})
if(all_work)
  list(JOIN tempconv_headers " " tempconv_headers_text)
  message(CHECK_PASS "yes (${tempconv_headers_text})")
else()
  set(failing "")
  foreach(header IN LISTS tempconv_headers)
    tempconv_musl_probe(header_works ${header})
    if(NOT header_works)
      list(APPEND failing "<${header}>")
      string(REGEX MATCH "error:[^\n]*" first_error "${header_works_OUTPUT}")
      string(APPEND reasons "\n  <${header}>: ${first_error}")
    endif()
  endforeach()
  message(CHECK_FAIL "no")
  list(JOIN failing " " failing)
  message(FATAL_ERROR "The static musl build cannot use ${failing}: these C++ headers need parts of the C++ "
                      "library built for glibc (its locale, threads or clocks), which musl lacks.${reasons}\n"
                      "Build with glibc instead (no toolchain file), or keep these headers out of src/.")
endif()
