# Windows on x86-64: MinGW-w64's posix-threads compilers (std::thread and
# friends need them), freeglut built from Debian's sources with this same
# toolchain, and Wine to run the result.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Where scripts/windows-freeglut.sh installs the static freeglut.
set(FREEGLUT_ROOT ${CMAKE_SOURCE_DIR}/build-windows/freeglut CACHE PATH "MinGW freeglut")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${FREEGLUT_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe per program: the C++ runtime, winpthreads and
# freeglut linked in, GL and GLU from the system's DLLs. Static freeglut needs
# GL's, the multimedia timers' and GDI's import libraries after it (MinGW's
# compiler adds kernel32 and the like itself).
set(CMAKE_C_FLAGS_INIT -DFREEGLUT_STATIC)
set(CMAKE_CXX_FLAGS_INIT -DFREEGLUT_STATIC)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CXX_STANDARD_LIBRARIES "-lglu32 -lopengl32 -lwinmm -lgdi32" CACHE STRING
    "Libraries linked into every program")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
