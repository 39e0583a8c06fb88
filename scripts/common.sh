# Shared by scripts/run, scripts/test and .ci/run: install what is missing, then build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${GLYPHMARK_BUILD_DIR:-$ROOT/build}"
# Parallel compile jobs: GLYPHMARK_JOBS=1 keeps a small or busy machine usable.
JOBS="${GLYPHMARK_JOBS:-$(nproc)}"

PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-image-formats-plugins
          libtinyxml-dev libopencv-core-dev libxml2-utils)
# Ground-truth saves patch files in place with libxml2.
PACKAGES+=(libxml2-dev)
# Word proposals: Tesseract with its English, German and Fraktur models, and
# OpenCV's image processing for handwriting; handwriting-like fonts for the
# pages the tests and the benchmark draw.
PACKAGES+=(libtesseract-dev tesseract-ocr-eng tesseract-ocr-deu tesseract-ocr-script-frak
           libopencv-imgproc-dev fonts-dejavu-core fonts-urw-base35
           fonts-dkg-handwriting fonts-breip fonts-humor-sans fonts-femkeklaver)
# JPEG 2000 pages are decoded with OpenJPEG.
PACKAGES+=(libopenjp2-7-dev)
# Translations: lupdate and lrelease, CMake's LinguistTools, and Qt's own
# German texts for its dialogs.
PACKAGES+=(qt6-l10n-tools qt6-tools-dev qt6-translations-l10n)
# The install tree's desktop entry and metainfo are checked by their validators.
PACKAGES+=(desktop-file-utils appstream)
# The window's class and title are checked on a real X server.
PACKAGES+=(xvfb x11-utils)
# The fuzz targets of scripts/fuzz: clang with libFuzzer and the sanitizers.
PACKAGES+=(clang libclang-rt-14-dev)

install_missing() {
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Extra options for the first configure of BUILD_DIR, e.g. "-DGLYPHMARK_SANITIZE=ON".
read -r -a CMAKE_OPTIONS <<< "${GLYPHMARK_CMAKE_OPTIONS:-}"

# build [targets...]: configures BUILD_DIR once and builds the targets, by
# default all of them.
build() {
    install_missing "${PACKAGES[@]}"
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CMAKE_OPTIONS[@]}"
    fi
    local target_args=()
    for t in "$@"; do
        target_args+=(--target "$t")
    done
    cmake --build "$BUILD_DIR" --parallel "$JOBS" "${target_args[@]}"
}

# Where scripts/run keeps its own copy of the sample pages: opening and saving
# them there leaves the clone's samples/ as they were checked out.
samples_home() {
    local data="${XDG_DATA_HOME:-}"
    case "$data" in
        /*) ;;
        *) data="$HOME/.local/share" ;;   # unset or not absolute: the XDG default
    esac
    echo "$data/glyphmark/samples"
}

# Copies the sample pages and their ground truth once; an existing copy (with
# whatever was annotated in it) is left alone. Prints the page to open.
prepare_samples() {
    local home parent staging pages
    home="$(samples_home)"
    if [ ! -d "$home" ]; then
        parent="$(dirname "$home")"
        mkdir -p "$parent"
        # Copied beside it and renamed into place, so an interrupted copy is
        # never mistaken for a finished one.
        staging="$(mktemp -d "$parent/.samples.XXXXXX")"
        cp "$ROOT"/samples/*.png "$ROOT"/samples/*_attributes.xml "$staging"/
        mv -T "$staging" "$home"
        echo "Copied the sample pages to $home" >&2
    fi
    shopt -s nullglob
    pages=("$home"/*.png)
    shopt -u nullglob
    if [ ${#pages[@]} -gt 0 ]; then
        printf '%s\n' "${pages[@]}" | sort | head -n 1
    fi
}
