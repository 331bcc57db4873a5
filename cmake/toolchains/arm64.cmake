# Linux on 64-bit ARM: Debian's cross compiler, and the arm64 libraries
# installed beside the build machine's through multiarch.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The arm64 programs run under qemu with Debian's arm64 libc and loader (-L /):
# the cross toolchain's own loader with Debian's libc hangs in a forked child.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
