# The paths and times that the built bytes must not depend on: two clones
# in different folders build the same bytes (docs/reproducible.md).
#
# GCC and Clang: the source and build folders are written into the objects'
# debugging information, and so into the GNU build ID, as "." and "build".
# MinGW's linker leaves out the time of the link.
include_guard(GLOBAL)
include(CheckLinkerFlag)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The last map that matches wins: the build folder first when it lies in
  # the source folder.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

# MinGW's linker writes the time of the link into the program's header
# unless told not to.
if(MINGW)
  check_linker_flag(CXX -Wl,--no-insert-timestamp TEMPCONV_LD_HAS_NO_INSERT_TIMESTAMP)
  if(TEMPCONV_LD_HAS_NO_INSERT_TIMESTAMP)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()
