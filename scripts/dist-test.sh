#!/bin/sh
# Proves the downloads that make dist left in dist/, as their users meet them:
#   - lintian finds no error and no warning in either Debian package;
#   - the amd64 package installs with apt, its dependencies from Debian's
#     archive; its commands, run from another folder, show what this build's
#     programs show and end with status 0 on Escape; man finds their pages,
#     their desktop entries are valid; a purge leaves none of its files;
#   - the arm64 package is for arm64, and its programs run under qemu from the
#     unpacked package;
#   - the Windows zip, unpacked into a folder whose name has spaces, runs
#     under Wine from that folder, as a double-click runs it;
#   - make dist in a clone in another folder makes the same bytes.
# Needs root (apt) and this build's programs and drivers (make build).
set -eu
here=$(pwd)
build=${1:-build}
driver=$here/$build/tests/dist/package_test
package=$(dpkg-deb -f "$here"/dist/*_amd64.deb Package)
export REFERENCE_FOLDER="$here/$build/run"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

step() {
    echo
    echo "dist-test: $*"
}

step "lintian on both packages"
lintian --fail-on error,warning --suppress-tags binary-has-unneeded-section \
    "$here"/dist/*.deb
echo "no errors, no warnings"

step "the amd64 package, installed"
export DEBIAN_FRONTEND=noninteractive
apt-get purge -y -qq "$package" >/dev/null 2>&1 || true
apt-get install -y -qq --no-install-recommends "$here"/dist/${package}_*_amd64.deb >/dev/null
dpkg -L "$package" | grep -v '^/\.$' >installed-files
# The commands are found on a user's PATH, as Debian's /etc/profile sets it.
PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    MASKING_COMMAND=masking-demo TEXTURE_COMMAND=texture-demo "$driver"
man -w masking-demo texture-demo
desktop-file-validate /usr/share/applications/masking-demo.desktop \
    /usr/share/applications/texture-demo.desktop
echo "desktop entries valid"
apt-get purge -y -qq "$package" >/dev/null
left=""
while read -r path; do
    # A folder that another package also owns stays, as it should.
    if [ -e "$path" ] && ! { [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; }; then
        left="$left $path"
    fi
done <installed-files
if [ -n "$left" ]; then
    echo "dist-test: the purge left:$left"
    exit 1
fi
echo "purged: none of its $(wc -l <installed-files) files and folders is left"

step "the arm64 package, unpacked, under qemu"
arch=$(dpkg-deb -f "$here"/dist/${package}_*_arm64.deb Architecture)
[ "$arch" = arm64 ] || { echo "dist-test: the arm64 package is for $arch"; exit 1; }
dpkg-deb -x "$here"/dist/${package}_*_arm64.deb arm64
PROGRAM_EMULATOR="qemu-aarch64 -L /" RUN_FOLDER="$work/arm64/usr/share/games/$package" \
    MASKING_COMMAND="$work/arm64/usr/libexec/$package/masking" \
    TEXTURE_COMMAND="$work/arm64/usr/libexec/$package/texture" "$driver"

step "the Windows zip, unpacked into a folder with spaces, under Wine"
mkdir "My Downloads"
(cd "My Downloads" && unzip -q "$here"/dist/${package}-*-windows-x64.zip)
folder=$(echo "$work/My Downloads"/${package}-*-windows-x64)
# (GLUT on Windows takes no -display.)
WINEPREFIX="$work/wine" PROGRAM_EMULATOR="$here/cmake/toolchains/wine.sh" RUN_FOLDER="$folder" \
    MASKING_COMMAND="$folder/masking.exe" TEXTURE_COMMAND="$folder/texture.exe" \
    "$driver" --gtest_filter=-*Arguments*

step "make dist again, in a clone in another folder"
git clone -q "$here" again
(cd again && make dist >dist.log 2>&1) || { tail -30 again/dist.log; exit 1; }
if ! diff "$here/dist/SHA256SUMS" again/dist/SHA256SUMS; then
    echo "dist-test: the two builds differ"
    exit 1
fi
echo "the same bytes: $(wc -l <again/dist/SHA256SUMS) files"
