# Writes the service worker (cmake -P, at build time, once the site is made):
# the site's files, each with the SHA-256 of its contents, which the worker
# checks before it keeps a file, and the name of its offline copy, made from
# those digests and its own, so that a site built differently keeps a copy
# of its own.
#   SITE      the site's folder
#   FILES     a file that lists the site's files, as the worker fetches them
#   TEMPLATE  service-worker.js, with @SITE_VERSION@ and @SITE_FILES@
#   OUTPUT    where the worker goes
file(READ ${FILES} files)
file(SHA256 ${TEMPLATE} digest)
set(digests "service-worker.js ${digest}\n")
set(SITE_FILES "")
foreach(file IN LISTS files)
    if(file STREQUAL "./")
        file(SHA256 ${SITE}/index.html digest)  # what a server answers for the top
    else()
        file(SHA256 ${SITE}/${file} digest)
    endif()
    string(APPEND digests "${file} ${digest}\n")
    if(SITE_FILES)
        string(APPEND SITE_FILES ",\n  ")
    endif()
    string(APPEND SITE_FILES "['${file}', '${digest}']")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
