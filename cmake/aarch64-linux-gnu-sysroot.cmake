# Cross build for Linux AArch64 against a Debian arm64 root (scripts/aarch64-sysroot.sh makes
# one), for the ARMv8.0 baseline so that what is built runs on every AArch64 processor, with
# FP16 arithmetic or without. Pass the root as -DMORLIT_AARCH64_SYSROOT=<path>. Headers and
# libraries not in the cross toolchain (CPython's, NumPy's) are found in the root; programs run
# under qemu-aarch64 with the root as its library prefix.
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)

if(NOT IS_DIRECTORY "${MORLIT_AARCH64_SYSROOT}/usr/include")
  message(FATAL_ERROR "MORLIT_AARCH64_SYSROOT must name an arm64 Debian root "
    "(got '${MORLIT_AARCH64_SYSROOT}')")
endif()
# try_compile projects read this file again and need the root too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORLIT_AARCH64_SYSROOT)

set(CMAKE_CXX_FLAGS_INIT "-march=armv8-a")
set(CMAKE_SYSROOT "${MORLIT_AARCH64_SYSROOT}")
# Highway from the root as well, so that its headers and library are of one version.
set(hwy_DIR "${MORLIT_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu/cmake/hwy"
    CACHE PATH "Highway's CMake package in the arm64 root" FORCE)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-cpu;cortex-a53;-L;${MORLIT_AARCH64_SYSROOT})
