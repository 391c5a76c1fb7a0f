# 32-bit ARM Linux, hard float (g++-arm-linux-gnueabihf,
# libc6-dev-armhf-cross); long double is a double, so the software extended
# type.
set(TEMPCONV_CROSS_TRIPLE arm-linux-gnueabihf)
set(TEMPCONV_CROSS_PROCESSOR arm)
set(TEMPCONV_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
