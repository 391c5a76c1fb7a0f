# 64-bit ARM Linux (g++-aarch64-linux-gnu, libc6-dev-arm64-cross); long
# double is a quad, so the software extended type.
set(TEMPCONV_CROSS_TRIPLE aarch64-linux-gnu)
set(TEMPCONV_CROSS_PROCESSOR aarch64)
set(TEMPCONV_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
