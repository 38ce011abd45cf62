# Cross-compiling for macOS with Zig's C++ compiler, which carries macOS's
# system headers and links Mach-O (cmake/zig, installed from npm by
# `scripts/ensure-tools macos`). A build check: nothing built here can run
# on this machine. ZUBA_MACOS_ARCH is aarch64 or x86_64.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${ZUBA_MACOS_ARCH})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZUBA_MACOS_ARCH)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/${ZUBA_MACOS_ARCH}-macos-c++)
set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/${ZUBA_MACOS_ARCH}-macos-cc)
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/zig/zig-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${CMAKE_CURRENT_LIST_DIR}/zig/zig-ranlib CACHE FILEPATH "")
# No Xcode here: no SDK to look for; Zig brings its own.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")
# Nothing of this build is installed, so no install name is ever rewritten:
# a no-op stands in for Xcode's install_name_tool, as CMake's own does for a
# missing ranlib.
set(CMAKE_INSTALL_NAME_TOOL : CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The tests are listed when ctest runs them, on a Mac: a program built here
# cannot be run to list them at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
