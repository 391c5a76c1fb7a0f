# 64-bit POWER Linux, little-endian (g++-powerpc64le-linux-gnu,
# libc6-dev-ppc64el-cross); long double is IBM double-double, so the
# software extended type.
set(TEMPCONV_CROSS_TRIPLE powerpc64le-linux-gnu)
set(TEMPCONV_CROSS_PROCESSOR ppc64le)
set(TEMPCONV_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
