#!/bin/sh
# Makes every download in dist/: the Debian packages for amd64 and arm64 (by
# CPack, from the install rules of packaging/), the Windows zip, the site as
# an archive for any web server, and SHA256SUMS over them. Two runs on one
# commit make the same bytes, in whatever folder they run: times come from the
# last commit (SOURCE_DATE_EPOCH), the build's folder is mapped out of the
# binaries, and archives list their members in order.
set -eu
here=$(pwd)
dist=dist
package=texture-masking-demos
version=$(sed -n 's/^project(masking_demos VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH

rm -rf "$dist"
mkdir -p "$dist"

# Configures afresh and builds into build-dist-NAME with the options given,
# the compiler and linker flags from CXXFLAGS and LDFLAGS in the environment,
# as Debian's tools pass them; the log is build-dist-NAME/dist.log.
build() {
    name=$1
    shift
    dir=build-dist-$name
    mkdir -p "$dir"
    rm -f "$dir/CMakeCache.txt"
    { cmake -S . -B "$dir" -DBUILD_TESTING=OFF -DBUILD_X_SESSION_TOOLS=OFF \
        -DBUILD_BENCHMARKS=OFF -DBUILD_PACKAGE=ON "$@" &&
        cmake --build "$dir" --parallel; } >"$dir/dist.log" 2>&1 || {
        tail -30 "$dir/dist.log"
        echo "dist: the $name build failed (log: $dir/dist.log)"
        exit 1
    }
}

# Runs CPack in build-dist-NAME and moves the package that it made into dist/.
pack() {
    dir=build-dist-$1
    shift
    rm -rf "$dir/packages"
    (cd "$dir" && "$@" -B "$here/$dir/packages") >>"$dir/dist.log" 2>&1 || {
        tail -30 "$dir/dist.log"
        echo "dist: CPack failed in $dir (log: $dir/dist.log)"
        exit 1
    }
    mv "$dir"/packages/*.deb "$dist"/
}

# A Debian package, built with Debian's own flags for the architecture
# (hardening, and the source folder mapped to ".").
debian_package() {
    arch=$1
    shift
    flags() {
        DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-architecture -a "$arch" -c \
            dpkg-buildflags --get "$1" 2>/dev/null
    }
    CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
        build "$arch" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
        -DDEB_HOST_ARCH="$arch" "$@"
    # dpkg-shlibdeps reads the architecture's libraries through the environment.
    pack "$arch" dpkg-architecture -a "$arch" -c cpack -G DEB
}

debian_package amd64
echo "dist: $(ls "$dist"/*_amd64.deb)"
debian_package arm64 -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/arm64.cmake"
echo "dist: $(ls "$dist"/*_arm64.deb)"

# Windows: the programs as make cross builds them (static), without the PE
# header's link time; the images are drawn under Wine.
scripts/windows-freeglut.sh
export WINEPREFIX="$here/build-windows/wine"
CXXFLAGS="-ffile-prefix-map=$here=." LDFLAGS="-Wl,--no-insert-timestamp" \
    build windows -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/windows.cmake" \
    -DCMAKE_BUILD_TYPE=Release
# One folder, its files in name order, each dated by the commit (in UTC: a
# zip keeps local times), with no other attributes (zip -X).
zip_name=$package-$version-windows-x64
stage=build-dist-windows/stage
rm -rf "$stage"
cmake --install build-dist-windows --prefix "$stage/$zip_name" --strip >/dev/null
(cd "$stage" &&
    find "$zip_name" -type f -exec touch -d "@$SOURCE_DATE_EPOCH" {} + &&
    find "$zip_name" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -D -9 "$here/$dist/$zip_name.zip" -@)
echo "dist: $dist/$zip_name.zip"

# The site, as make web-site built it.
site=$package-$version-site
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=go-w --transform "s,^site,$site," -C build-web -cf - site |
    gzip -9 -n >"$dist/$site.tar.gz"
echo "dist: $dist/$site.tar.gz"

(cd "$dist" && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS)
echo
cat "$dist/SHA256SUMS"
