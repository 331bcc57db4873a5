# A Debian package is compiled with the flags that dpkg-buildflags gives every
# package of its architecture: hardening on, and the source folder mapped to
# "." so that two clones make the same bytes. Included before project(), so
# that they become the compiler's initial flags.
if(NOT DEB_HOST_ARCH)
    return()
endif()
foreach(flags CXXFLAGS CPPFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                dpkg-architecture -a ${DEB_HOST_ARCH} -c dpkg-buildflags --get ${flags}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE debian_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${debian_CXXFLAGS} ${debian_CPPFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${debian_LDFLAGS}")
