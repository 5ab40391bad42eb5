# Sourced by scripts/run and scripts/test: installs the Debian packages Folivo builds and
# runs with, when any is missing. Quick when everything is there.
FOLIVO_PACKAGES=(
    cmake ninja-build ccache g++ pkg-config
    qt6-base-dev qt6-multimedia-dev libgl-dev
    libsndfile1-dev libpulse-dev libasound2-dev # sound: decoding, the sound server, ALSA
    zlib1g-dev libjpeg62-turbo-dev libbotan-2-dev libsqlite3-dev libheif-dev libwebp-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsane-dev # scanner import
    libvips-dev libvips-tools # the benchmarks' picture peers (in-process and as programs)
    libcairo2-dev # the PDF benchmark's in-process peer (cairo's PDF surface)
    # The portable player (portable/): the static launcher's decompressor and checksum, and
    # what the runtime carries beyond the player's own libraries: the Wayland platform, a
    # CJK fallback font (DejaVu and Qt's translations are run-time packages below); icupkg
    # trims ICU's data to what the player uses.
    libzstd-dev nettle-dev qt6-wayland fonts-droid-fallback icu-devtools
)
# What the programs load at run time rather than link, so that no build step (and no
# dpkg-shlibdeps) would notice it missing, and the sound libraries every program plays
# through (libsndfile1 decodes WAV, MP3, Ogg Vorbis and FLAC; libpulse0 speaks to the sound
# server, PipeWire's too; libasound2 opens ALSA's device when no server runs): Qt's platform,
# image-format and multimedia plug-ins (the JPEG reader and the offscreen and xcb platforms
# live in libqt6gui6, the GStreamer media backend in libqt6multimedia6, which only the
# editor's music fallback uses, for M4A/AAC, WMA and MIDI), the GStreamer elements that
# backend builds its players from (base) and the audio sinks (good), and the fonts pages are drawn
# with (Noto CJK for the Chinese and Japanese translations), Qt's own translations (its
# standard buttons and dialogs in the chosen language), and SANE for scanner import:
# libsane1 with its backends and libsane-common with their configuration (/etc/sane.d,
# where the virtual test scanner of the tests is set up). The Debian package depends on
# this list too (cmake/FolivoInstall.cmake reads it from here): names only inside the brackets.
FOLIVO_RUNTIME_PACKAGES=(
    libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6multimedia6
    libsndfile1 libpulse0 libasound2
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    fonts-dejavu-core fonts-noto-cjk qt6-translations-l10n
    libsane1 libsane-common
)
# To look at the editor without a screen: xvfb-run, and ImageMagick's import for a screenshot;
# ImageMagick's convert-im6.q16 is also the resize benchmark's peer (bench/enhance_bench.cpp).
FOLIVO_LOOK_PACKAGES=(xvfb xauth imagemagick)
# The writers scripts/make_bmp_fixtures.sh makes the committed bitmap test files with.
FOLIVO_FIXTURE_PACKAGES=(netpbm librsvg2-bin libimage-exiftool-perl) # librsvg2-bin: scripts/make_icons.sh; exiftool: scripts/make_exif_fixtures.sh
# The PDF tests read pages and text back with poppler's tools; the printing test prints
# through a CUPS-PDF queue (scripts/cups_pdf_queue.sh); the PDF benchmark's peer.
FOLIVO_PDF_PACKAGES=(poppler-utils cups printer-driver-cups-pdf img2pdf)
# The browsers the exported web books are tested in (headless), and the linter of the web
# book's script; scripts/test installs them.
FOLIVO_BROWSER_TEST_PACKAGES=(chromium firefox-esr eslint)
# Checking and packaging the desktop files and the Debian package (scripts/package_test.sh);
# GNU time measures the installed thumbnailer's peak memory (tools/thumbnailer_test.sh); GIO's
# gio (libglib2.0-bin) and netpbm (above) tell what the desktop makes of a protected album
# (tools/protect_test.sh).
FOLIVO_DESKTOP_PACKAGES=(desktop-file-utils appstream shared-mime-info dpkg-dev lintian file time
    libglib2.0-bin)
# The portable player's test (scripts/portable_test.sh): minimal Debian 12 and 11 roots made
# by debootstrap, a key sent to the player's window by xdotool, a PulseAudio server of the
# test's own with parec to record what reaches it, a headless Wayland compositor.
FOLIVO_PORTABLE_TEST_PACKAGES=(debootstrap xdotool pulseaudio pulseaudio-utils weston)

folivo_install_deps() {
    local missing=() pkg
    for pkg in "${FOLIVO_PACKAGES[@]}" "${FOLIVO_RUNTIME_PACKAGES[@]}" \
        "${FOLIVO_LOOK_PACKAGES[@]}" "${FOLIVO_FIXTURE_PACKAGES[@]}" "${FOLIVO_PDF_PACKAGES[@]}" \
        "${FOLIVO_DESKTOP_PACKAGES[@]}" "${FOLIVO_PORTABLE_TEST_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# ccache keys on paths relative to the checkout, so a fresh clone in another folder (CI)
# still hits the cache of earlier builds.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

folivo_configure() { # build-dir, extra cmake args...
    local dir=$1; shift
    local gen=()
    command -v ninja >/dev/null && gen=(-G Ninja)
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" "${gen[@]}" "$@"
    else
        cmake -S . -B "$dir" "$@" >/dev/null
    fi
}
