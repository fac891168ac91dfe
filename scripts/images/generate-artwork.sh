#!/bin/sh
# Redraws the named images under resources/images (1x and 2x PNGs). The PNGs
# are kept in the repository; run this after changing the list of names or
# tools/NamedArtwork.cpp, then commit the result.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-images}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target lumoro_named_artwork
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/foundation/images/lumoro_named_artwork" "$root/resources/images"
