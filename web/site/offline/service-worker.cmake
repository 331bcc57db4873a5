# Writes the service worker (cmake -P, at build time, once the site is made):
# the list of the site's files, and the name of its offline copy, made from
# their contents and its own, so that a site built differently keeps a copy
# of its own.
#   SITE      the site's folder
#   FILES     a file that lists the site's files, as the worker fetches them
#   TEMPLATE  service-worker.js, with @SITE_VERSION@ and @SITE_FILES@
#   OUTPUT    where the worker goes
file(READ ${FILES} files)
file(SHA256 ${TEMPLATE} digest)
set(digests "service-worker.js ${digest}\n")
foreach(file IN LISTS files)
    if(NOT file STREQUAL "./")
        file(SHA256 ${SITE}/${file} digest)
        string(APPEND digests "${file} ${digest}\n")
    endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
list(TRANSFORM files PREPEND "'")
list(TRANSFORM files APPEND "'")
list(JOIN files ", " SITE_FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
