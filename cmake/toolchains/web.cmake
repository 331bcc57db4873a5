# The browser build, with Debian's emscripten.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The image generator runs under node while the site is built.
set(CMAKE_CROSSCOMPILING_EMULATOR node)
# Debian's emscripten finds its JavaScript packages on NODE_PATH, which a node
# from outside Debian does not set; the optimising link step needs them. The
# closure compiler that shrinks the programs' JavaScript is the one pinned in
# the project's package-lock.json (npm ci), of the version that this
# emscripten was made with.
set(closure_compiler ${CMAKE_CURRENT_LIST_DIR}/../../node_modules/.bin/google-closure-compiler)
if(NOT EXISTS ${closure_compiler})
    message(FATAL_ERROR "No closure compiler at ${closure_compiler}: run npm ci first")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
    EM_CLOSURE_COMPILER=${closure_compiler})

# What a phone downloads and compiles before the first picture: the smallest
# code, optimised across the whole program.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Oz -flto -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-Oz -flto")
