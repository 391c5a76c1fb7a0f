# The wasm32 build (cmake/toolchains/wasm32-emscripten.cmake): one module,
# tempconv.js + tempconv.wasm, that runs under node and in a web page.
#
# The program's reads, writes, screen and key wait are calls to a host in
# JavaScript (web/host_imports.js declares them to the linker). A page can
# answer a read only later, when Enter is pressed, so the program is built
# with Asyncify: a host call that answers with a promise unwinds the
# program to the browser's event loop and rewinds it when the promise
# settles. Only the calls that may wait are listed as such, which keeps the
# instrumented code small.
#
# After the link:
#   tempconv.js, tempconv.wasm, node_host.js   `node tempconv.js` runs the program
#   site/    the page: index.html and its scripts, plain static files
#   npm/     the npm package's folder: `npm pack build-wasm/npm`
set(tempconv_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(tempconv_waiting_calls tempconv_host_read,tempconv_host_wait,tempconv_host_key_byte)
target_link_options(
  tempconv PRIVATE
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=[${tempconv_waiting_calls}]"
  -sMODULARIZE=1
  -sEXPORT_NAME=createTempconv
  -sENVIRONMENT=web,node
  # No emulated file system: the host owns the handles.
  -sFILESYSTEM=0
  # The node host decides how the process ends, not the generated code.
  -sNODEJS_CATCH_EXIT=0
  -sNODEJS_CATCH_REJECTION=0
  --js-library=${tempconv_web}/host_imports.js
  --extern-post-js=${tempconv_web}/node_main.js)
set_property(TARGET tempconv APPEND PROPERTY LINK_DEPENDS ${tempconv_web}/host_imports.js
                                                         ${tempconv_web}/node_main.js)
set_target_properties(tempconv PROPERTIES SUFFIX .js)
# The node host beside the program, with the program's target: `node
# tempconv.js` needs it.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/node_host.js
  COMMAND ${CMAKE_COMMAND} -E copy ${tempconv_web}/node_host.js ${CMAKE_BINARY_DIR}/node_host.js
  DEPENDS ${tempconv_web}/node_host.js
  COMMENT "node_host.js beside tempconv.js")
add_custom_target(tempconv_node_host DEPENDS ${CMAKE_BINARY_DIR}/node_host.js)
add_dependencies(tempconv tempconv_node_host)

# xterm.js, the page's terminal, comes from npm, pinned by web/package-lock.json.
set(tempconv_xterm ${tempconv_web}/node_modules/@xterm/xterm)
add_custom_command(
  OUTPUT ${tempconv_web}/node_modules/.package-lock.json
  COMMAND npm ci --no-audit --no-fund
  DEPENDS ${tempconv_web}/package.json ${tempconv_web}/package-lock.json
  WORKING_DIRECTORY ${tempconv_web}
  COMMENT "npm ci in web/ (xterm.js for the page)")

set(tempconv_site_sources ${tempconv_web}/index.html ${tempconv_web}/page.css ${tempconv_web}/page_host.js
                          ${tempconv_web}/page.js)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/site/index.html ${CMAKE_BINARY_DIR}/npm/package.json
  COMMAND node ${tempconv_web}/stage.js ${tempconv_web} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
  DEPENDS tempconv ${tempconv_site_sources} ${tempconv_web}/node_host.js ${tempconv_web}/stage.js
          ${tempconv_web}/npm/package.json ${tempconv_web}/npm/tempconv ${tempconv_web}/node_modules/.package-lock.json
  COMMENT "The page in site/, the npm package in npm/")
add_custom_target(tempconv_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site/index.html)

# The program as a command, for tests and scripts that run a program by
# its path (tests/tools/same_dialogues.sh, the native suite's TEMPCONV_TEST_PROGRAM).
find_program(TEMPCONV_NODE node REQUIRED)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/node/tempconv
     CONTENT "#!/bin/sh\nexec \"${TEMPCONV_NODE}\" \"$<TARGET_FILE:tempconv>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
