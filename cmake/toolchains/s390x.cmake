# Big-endian Linux (IBM Z), for the loader alone: Debian's s390x libraries do
# not install beside the build machine's, so there is no GL to link against.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

# The tests run under qemu with the cross toolchain's own libc.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
