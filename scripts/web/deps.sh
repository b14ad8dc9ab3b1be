#!/usr/bin/env bash
# Builds the browser build's libraries with emscripten into .web-deps/prefix: SDL2, freetype,
# SDL2_image (PNG and SVG with its bundled decoders), SDL2_ttf, libogg and libvorbis, SDL2_mixer
# (WAV, Ogg Vorbis through libvorbisfile linked in, not loaded at run time, and MP3 with its bundled decoder), GoogleTest (from the system's libgtest-dev sources) and the
# nlohmann-json headers. The sources are Debian's source packages, fetched with apt-get through
# a private list of source indexes kept in .web-deps/apt, so the system's apt set-up is not
# touched and no root is needed here.
#
# Cached twice: a second run in the same tree only checks the stamp (a hash of this script, of
# scripts/web/sdl2 and of the emscripten version) and exits; a fresh clone on a machine that
# built them before unpacks the machine's copy (in ~/.cache/clinic-web) in a second. The prefix
# is relocatable. CLINIC_WEB_DEPS chooses another folder than .web-deps, CLINIC_WEB_CACHE another
# machine cache; --force rebuilds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
DEPS="${CLINIC_WEB_DEPS:-$ROOT/.web-deps}"
PREFIX="$DEPS/prefix"
CACHE="${CLINIC_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/clinic-web}"
SOURCES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype libogg libvorbis)
TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
JOBS="$(nproc)"
# emcc's JavaScript tools load Debian's node modules (acorn) from here.
export NODE_PATH=/usr/share/nodejs

for tool in emcc cmake node apt-get tar; do
    if ! command -v "$tool" >/dev/null; then
        echo "web dependencies: $tool is missing (scripts/web/setup.sh installs what the browser build needs)" >&2
        exit 1
    fi
done

Fingerprint() {
    # sed, not head: head leaves before emcc has written, and pipefail would make that a failure.
    { cat "${BASH_SOURCE[0]}" "$ROOT"/scripts/web/sdl2/*; emcc --version | sed -n 1p; } | sha256sum | cut -c1-16
}
FINGERPRINT="$(Fingerprint)"
ARCHIVE="$CACHE/prefix-$FINGERPRINT.tar.gz"

if [ "${1:-}" != --force ]; then
    if [ -f "$PREFIX/.stamp" ] && [ "$(cat "$PREFIX/.stamp")" = "$FINGERPRINT" ]; then
        echo "web dependencies: up to date in $PREFIX"
        exit 0
    fi
    if [ -f "$ARCHIVE" ]; then
        rm -rf "$PREFIX"
        mkdir -p "$PREFIX"
        tar -xzf "$ARCHIVE" -C "$PREFIX"
        echo "web dependencies: unpacked into $PREFIX from $ARCHIVE"
        exit 0
    fi
fi
if [ ! -f /usr/src/googletest/CMakeLists.txt ] || [ ! -d /usr/include/nlohmann ]; then
    echo "web dependencies: libgtest-dev and nlohmann-json3-dev are needed (scripts/packages.txt)" >&2
    exit 1
fi

# --- sources: Debian's source packages for this release's main component ---
APT_DIR="$DEPS/apt"
APT_OPTIONS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache"
             -o APT::Sandbox::User="$(id -un)")
FetchSources() {
    local codename repository
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    # The mirror this machine's apt already uses for the release's binary packages.
    repository="$(apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(CODENAME) $(COMPONENT)' |
                  awk -v c="$codename" '$1 == "deb" && $3 == c && $4 == "main" { print $2; exit }')"
    if [ -z "$repository" ]; then
        echo "web dependencies: apt lists no '$codename main' repository (run apt-get update)" >&2
        exit 1
    fi
    mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$DEPS/sources"
    echo "deb-src $repository $codename main" >"$APT_DIR/sources.list"
    apt-get "${APT_OPTIONS[@]}" -qq update
    (cd "$DEPS/sources" && apt-get "${APT_OPTIONS[@]}" -qq source --download-only "${SOURCES[@]}")
}

# The unpacked upstream tree of a source package (its .orig tarball; Debian's own patches are
# packaging fixes the browser build does not need).
Unpack() {
    local package="$1" tarball top
    tarball="$(ls "$DEPS/sources/${package}_"*.orig.tar.* | grep -v -e '\.asc$' -e '\.orig-' | sed -n 1p)"
    top="$(tar -tf "$tarball" | sed -n 1p | cut -d/ -f1)"
    mkdir -p "$DEPS/src"
    if [ ! -d "$DEPS/src/$top" ]; then
        tar -xf "$tarball" -C "$DEPS/src"
    fi
    echo "$DEPS/src/$top"
}

# Configures, builds and installs one CMake project into the prefix with emscripten; the log
# goes to .web-deps/build/NAME.log.
Build() {
    local name="$1" source="$2"
    shift 2
    local log="$DEPS/build/$name.log"
    if ! { cmake -S "$source" -B "$DEPS/build/$name" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
               -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" -DCMAKE_BUILD_TYPE=Release \
               -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
               -DCMAKE_PREFIX_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" &&
           cmake --build "$DEPS/build/$name" --parallel "$JOBS" &&
           cmake --install "$DEPS/build/$name"; } >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "web dependencies: building $name failed (whole log: $log)" >&2
        return 1
    fi
    echo "web dependencies: built $name"
}

# Runs the named builds at the same time; fails if any failed.
Together() {
    local pids=() failed=0
    for step in "$@"; do
        $step &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    return "$failed"
}

BuildSdl2() { Build SDL2 "$ROOT/scripts/web/sdl2" -DSDL2_SOURCE="$SDL2_SOURCE"; }
BuildFreetype() {
    Build freetype "$FREETYPE_SOURCE" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
# libogg's type-size checks read the compiled test program, which emscripten does not make; the
# sizes are those of wasm32.
BuildOgg() {
    local sizes=() pair
    for pair in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 \
                LONG_LONG:8; do
        sizes+=("-DHAVE_${pair%:*}_SIZE=TRUE" "-D${pair%:*}_SIZE=${pair#*:}")
    done
    Build ogg "$OGG_SOURCE" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${sizes[@]}"
}
# After libogg, which it finds in the prefix.
BuildVorbis() { Build vorbis "$VORBIS_SOURCE" -DBUILD_TESTING=OFF; }
BuildGoogleTest() { Build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON; }
BuildImage() {
    Build SDL2_image "$IMAGE_SOURCE" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
        -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
        -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
        -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
}
BuildTtf() { Build SDL2_ttf "$TTF_SOURCE" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF; }
BuildMixer() {
    Build SDL2_mixer "$MIXER_SOURCE" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
        -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
        -DSDL2MIXER_WAVE=ON
}

started=$SECONDS
for package in "${SOURCES[@]}"; do
    if ! ls "$DEPS/sources/${package}_"*.dsc >/dev/null 2>&1; then
        FetchSources
        break
    fi
done
SDL2_SOURCE="$(Unpack libsdl2)"
FREETYPE_SOURCE="$(Unpack freetype)"
IMAGE_SOURCE="$(Unpack libsdl2-image)"
TTF_SOURCE="$(Unpack libsdl2-ttf)"
MIXER_SOURCE="$(Unpack libsdl2-mixer)"
OGG_SOURCE="$(Unpack libogg)"
VORBIS_SOURCE="$(Unpack libvorbis)"

rm -rf "$PREFIX" "$DEPS/build"
mkdir -p "$DEPS/build"
# SDL2_ttf needs freetype, libvorbis libogg, SDL2_mixer libvorbis, and the three SDL libraries
# SDL2.
BuildOggVorbis() { BuildOgg && BuildVorbis; }
Together BuildSdl2 BuildFreetype BuildGoogleTest BuildOggVorbis
Together BuildImage BuildTtf BuildMixer
# With the stb backend PNG needs no libpng, but the installed config still looks for one.
sed -i -e 's/^if(SDL2IMAGE_\(JPG\|PNG\) AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_\1 AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$PREFIX/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"

# pkg-config files as the desktop's -dev packages have them, so that the same pkg_check_modules
# finds these (the libraries' own builds write them only for shared libraries). Static: the
# dependencies go in Libs. The SDL link flags come through a response file because CMake would
# mangle their '$'; they keep emscripten's audio resume and dynCall helpers that SDL's JavaScript
# calls. Every prefix is ${pcfiledir}-relative, so the folder can move.
cat >"$PREFIX/lib/sdl2-link.rsp" <<'FLAGS'
-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall
FLAGS
WritePc() {
    local name="$1" version="$2" libs="$3"
    cat >"$PREFIX/lib/pkgconfig/$name.pc" <<PC
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name for Simple DirectMedia Layer, built for the browser
Version: $version
Requires: sdl2
Libs: -L\${libdir} $libs
Cflags: -I\${includedir}/SDL2
PC
}
Version() { sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$PREFIX/lib/cmake/$1/$1ConfigVersion.cmake"; }
WritePc SDL2_image "$(Version SDL2_image)" "-lSDL2_image"
WritePc SDL2_ttf "$(Version SDL2_ttf)" "-lSDL2_ttf -lfreetype"
WritePc SDL2_mixer "$(Version SDL2_mixer)" "-lSDL2_mixer -lvorbisfile -lvorbis -logg"
sed -i -e "s|$PREFIX|\${pcfiledir}/../..|g" -e 's|^Libs: .*-lSDL2$|& @${libdir}/sdl2-link.rsp|' \
    "$PREFIX"/lib/pkgconfig/*.pc

# Header-only: the same headers and package config as the desktop build, under the prefix.
mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
cp -r /usr/include/nlohmann "$PREFIX/include/"
cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"

echo "$FINGERPRINT" >"$PREFIX/.stamp"
# The machine's copy, written whole before it is named.
mkdir -p "$CACHE"
tar -czf "$ARCHIVE.partial" -C "$PREFIX" .
mv "$ARCHIVE.partial" "$ARCHIVE"
echo "web dependencies: built in $PREFIX in $((SECONDS - started)) s (machine copy: $ARCHIVE)"
