# IBM Z Linux, big-endian (g++-s390x-linux-gnu, libc6-dev-s390x-cross);
# long double is a quad, so the software extended type.
set(TEMPCONV_CROSS_TRIPLE s390x-linux-gnu)
set(TEMPCONV_CROSS_PROCESSOR s390x)
set(TEMPCONV_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
