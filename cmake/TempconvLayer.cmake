# tempconv_layer(<name> [SOURCES <file>...] [POSIX <file>...] [WIN32 <file>...] [WASM <file>...]
#                [DEPENDS <layer>...])
#
# One layer of src/ (src/CMakeLists.txt lists them in order): the static
# library tempconv_<name> from its sources and those of the platform built
# for (POSIX: every system but Windows and the wasm32 build), the folder
# above the layer's as its one include root (#include "fpu/extended.hpp"),
# the layers it uses (tempconv_<layer>, linked in the order given) and the
# project's warnings. A layer may use only itself and the layers before it:
# a later one stops the configure.
include_guard(GLOBAL)
include(TempconvWarnings)

function(tempconv_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;POSIX;WIN32;WASM;DEPENDS" ${ARGN})
  if(EMSCRIPTEN)
    set(platform_sources ${ARG_WASM})
  elseif(WIN32)
    set(platform_sources ${ARG_WIN32})
  else()
    set(platform_sources ${ARG_POSIX})
  endif()
  add_library(tempconv_${name} STATIC ${ARG_SOURCES} ${platform_sources})
  target_include_directories(tempconv_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  # fpu_soft is a library of the layer fpu: a layer is the name up to "_".
  string(REGEX MATCH "^[a-z0-9]+" layer "${name}")
  list(FIND TEMPCONV_LAYERS ${layer} position)
  foreach(dependency IN LISTS ARG_DEPENDS)
    string(REGEX MATCH "^[a-z0-9]+" dependency_layer "${dependency}")
    list(FIND TEMPCONV_LAYERS ${dependency_layer} dependency_position)
    if(dependency_position GREATER position)
      message(FATAL_ERROR "The layer ${layer} uses ${dependency_layer}, which comes after it in TEMPCONV_LAYERS")
    endif()
    target_link_libraries(tempconv_${name} PUBLIC tempconv_${dependency})
  endforeach()
  tempconv_warnings(tempconv_${name})
endfunction()
