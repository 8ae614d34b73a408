# Windows on ARM64 with Debian's LLVM: clang-14 and lld-14 for
# aarch64-w64-mingw32, llvm-windres-14 for the version block, mingw-w64's
# headers (mingw-w64-common). Debian ships no C runtime, import libraries or
# C++ library for this target; the module's few runtime pieces and its import
# libraries come from platform/arm64_runtime/.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(triple aarch64-w64-mingw32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_ASM_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_ASM_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER llvm-windres-14)
set(CMAKE_RC_FLAGS_INIT "--target=${triple}")
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
# No runtime to link against: checks that would link a test program fail.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Headers in the order clang's own MinGW driver would search them, with
# nothing of the build machine's: the C++ headers, the compiler's own, then
# mingw-w64's. The C++ headers are those of Debian's mingw-w64 g++ (the win32
# thread model's), and only their header-only part serves: the module takes
# from them <cstring>, <cstdint>, <utility>, <climits> and std::unique_ptr,
# all inline, and links nothing of libstdc++.
execute_process(COMMAND clang-14 -print-resource-dir OUTPUT_VARIABLE clang_resources
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB cxx_headers LIST_DIRECTORIES true /usr/lib/gcc/x86_64-w64-mingw32/*-win32/include/c++)
list(GET cxx_headers 0 cxx_headers)
set(zozudu_arm64_includes
  "-nostdinc -isystem ${clang_resources}/include -isystem /usr/share/mingw-w64/include")
set(CMAKE_C_FLAGS_INIT "${zozudu_arm64_includes}")
set(CMAKE_ASM_FLAGS_INIT "${zozudu_arm64_includes}")
set(CMAKE_CXX_FLAGS_INIT
  "-nostdinc++ -isystem ${cxx_headers} -isystem ${cxx_headers}/x86_64-w64-mingw32 ${zozudu_arm64_includes}")
# The compile flags above reach the link line too, where they mean nothing.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -Wno-unused-command-line-argument")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -Wno-unused-command-line-argument")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Only the libraries the module names: the import libraries made for it.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "")
