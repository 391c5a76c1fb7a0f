# tempconv as WebAssembly, for node and for a web page (Debian's emscripten):
#
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-emscripten.cmake
#   cmake --build build-wasm -j
#
# gives build-wasm/tempconv.js and tempconv.wasm (`node build-wasm/tempconv.js`
# runs the program), build-wasm/site/ (the page, plain static files) and
# build-wasm/npm/ (`npm pack build-wasm/npm` makes the package); see
# cmake/Wasm.cmake.
#
# wasm32 has no x87 unit: the software extended type is the program's.
# Debian's emcc runs its JavaScript tools with the machine's node, which finds
# the modules they need (acorn) only under Debian's own module folder, so
# every compile and link is started with NODE_PATH pointing there.
set(TEMPCONV_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
if(NOT EXISTS ${TEMPCONV_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  message(FATAL_ERROR "emscripten is not installed (Debian: apt-get install emscripten): "
                      "no ${TEMPCONV_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
endif()

set(TEMPCONV_NODE_PATH /usr/share/nodejs CACHE PATH "Where emcc's JavaScript tools find their node modules")
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  set(ENV{NODE_PATH} "${TEMPCONV_NODE_PATH}:$ENV{NODE_PATH}")
else()
  set(ENV{NODE_PATH} "${TEMPCONV_NODE_PATH}")
endif()
set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH})

include(${TEMPCONV_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

set(TEMPCONV_SOFT_EXTENDED ON CACHE BOOL "wasm32 has no x87 long double")
# Everything is linked into the one module anyway.
set(TEMPCONV_STATIC_LINK OFF CACHE BOOL "")
# Small and fast rather than debuggable: the page downloads the module, and
# debug information would be most of it.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Build type")
# The unit tests build GoogleTest from Debian's sources with this compiler.
set(TEMPCONV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
