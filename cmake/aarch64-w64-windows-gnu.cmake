# Compile-only build for Windows on AArch64 with the host's clang: objects and static libraries,
# never a program, as no AArch64 Windows C runtime or linker is at hand. The C library headers
# are MinGW-w64's, which serve every Windows architecture; the C++ library headers are those of
# the x86-64 MinGW-w64 GCC, whose target configuration (bits/c++config.h) differs from an
# AArch64 one only where its own preprocessor tests on the architecture decide.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-w64-windows-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-w64-windows-gnu)
# Configuration checks compile and archive; they cannot link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

file(GLOB morlit_mingw_cxx_headers LIST_DIRECTORIES true /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++)
list(SORT morlit_mingw_cxx_headers COMPARE NATURAL ORDER DESCENDING)
list(GET morlit_mingw_cxx_headers 0 morlit_mingw_cxx_headers)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
                OUTPUT_VARIABLE morlit_clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE)
# Only these headers: without -nostdinc the driver would add the host's /usr/include.
set(morlit_windows_c_headers
    "-nostdinc -isystem ${morlit_clang_resources}/include -isystem /usr/share/mingw-w64/include")
set(CMAKE_C_FLAGS_INIT "${morlit_windows_c_headers}")
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc -isystem ${morlit_mingw_cxx_headers} -isystem ${morlit_mingw_cxx_headers}/x86_64-w64-mingw32 ${morlit_windows_c_headers}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
