# 32-bit x86 Linux (g++-i686-linux-gnu, libc6-dev-i386-cross): the x87
# type. qemu-i386 hangs in a child after fork, so the programs are linked
# statically and run by the x86-64 kernel itself.
set(TEMPCONV_CROSS_TRIPLE i686-linux-gnu)
set(TEMPCONV_CROSS_PROCESSOR i686)
set(TEMPCONV_CROSS_QEMU "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
