# Cross-builds rpn for Linux on another CPU with Debian's cross compilers, and runs what it
# built there under qemu-user (CMAKE_CROSSCOMPILING_EMULATOR), so ctest works as at home:
#   cmake -B build-s390x --toolchain cross-linux.cmake -DRPN_CPU=s390x && cmake --build build-s390x -j2
# RPN_CPU is one of aarch64, armhf, i686, s390x. tests/cross.sh runs the suite for each.
set(RPN_CPU "" CACHE STRING "The CPU to build for: aarch64, armhf, i686 or s390x")
# Configure checks compile in projects of their own, which must see the same CPU: a check of
# one source file gets the variable, a whole test project (the link-time optimisation check)
# only the environment.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RPN_CPU)
if(RPN_CPU STREQUAL "" AND DEFINED ENV{RPN_CPU})
    set(RPN_CPU $ENV{RPN_CPU})
endif()
set(ENV{RPN_CPU} "${RPN_CPU}")

# CPU: the Debian triplet, `uname -m` there, and the name of qemu-user's program.
set(cpus aarch64 aarch64-linux-gnu aarch64 aarch64
         armhf arm-linux-gnueabihf armv7l arm
         i686 i686-linux-gnu i686 i386
         s390x s390x-linux-gnu s390x s390x)
list(FIND cpus "${RPN_CPU}" at)
math(EXPR known "${at} % 4")
if(RPN_CPU STREQUAL "" OR at LESS 0 OR NOT known EQUAL 0)
    message(FATAL_ERROR "cross-linux.cmake: set -DRPN_CPU= to aarch64, armhf, i686 or s390x")
endif()
math(EXPR at "${at} + 1")
list(SUBLIST cpus ${at} 3 found)
list(GET found 0 triplet)
list(GET found 1 processor)
list(GET found 2 qemu)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L: where qemu finds the target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu} -L /usr/${triplet})
