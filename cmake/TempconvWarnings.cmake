# Warnings are set per target, so that third-party code we link against is
# not held to our flags.
function(tempconv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(TEMPCONV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
