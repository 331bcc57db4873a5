# The browser build, with Debian's emscripten.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The image generator runs under node while the site is built.
set(CMAKE_CROSSCOMPILING_EMULATOR node)
# Debian's emscripten finds its JavaScript packages on NODE_PATH, which a node
# from outside Debian does not set; the optimising link step needs them.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
