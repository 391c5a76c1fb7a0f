# 64-bit RISC-V Linux (g++-riscv64-linux-gnu, libc6-dev-riscv64-cross);
# long double is a quad, so the software extended type.
set(TEMPCONV_CROSS_TRIPLE riscv64-linux-gnu)
set(TEMPCONV_CROSS_PROCESSOR riscv64)
set(TEMPCONV_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
