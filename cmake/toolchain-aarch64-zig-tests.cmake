# The ARM64 test programs (the Windows test host, the probe and the launch
# tests' helper), never the shipped DLL: they need a C++ library, which Debian
# ships for no ARM64 Windows target, so they are built with the pinned Zig of
# scripts/arm64-test-compiler.sh (its libc++ and mingw-w64 runtime). The DLL
# they test is the win-arm64 preset's. The preset builds them unoptimised:
# Zig then builds its own libraries for them in a minute rather than several
# on a fresh machine, and the tests' time goes to Wine under qemu anyway.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/arm64-test-compiler.sh"
                OUTPUT_VARIABLE zig_wrappers OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE zig_status)
if(NOT zig_status EQUAL 0)
  message(FATAL_ERROR "no compiler for the ARM64 test programs (scripts/arm64-test-compiler.sh)")
endif()
set(CMAKE_C_COMPILER "${zig_wrappers}/cc")
set(CMAKE_CXX_COMPILER "${zig_wrappers}/c++")
set(CMAKE_AR "${zig_wrappers}/ar" CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB "${zig_wrappers}/ranlib" CACHE FILEPATH "" FORCE)
set(CMAKE_RC_COMPILER llvm-windres-14)
set(CMAKE_RC_FLAGS_INIT "--target=aarch64-w64-mingw32")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
