# Shared by scripts/test and scripts/run.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${LUMORO_BUILD_DIR:-$root/build}"
# LUMORO_JOBS caps the parallel build and test jobs (default: every core).
jobs="${LUMORO_JOBS:-$(nproc)}"
# ccache keeps its cache outside the checkout so fresh clones on one machine reuse it.
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/lumoro-ccache}"
mkdir -p "$CCACHE_DIR" 2>/dev/null || export CCACHE_DIR="$HOME/.cache/lumoro-ccache"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths relative to the checkout, and no working folder in the hash, so clones
# in other folders hit the same cache entries.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

# configure_and_build [target] [cmake options...]
configure_and_build() {
  local target="${1:-all}"
  shift || true
  report_free_disk
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${LUMORO_BUILD_TYPE:-RelWithDebInfo}" "$@"
  cmake --build "$build_dir" -j "$jobs" --target "$target"
}

# A cold build with its tests takes about 5 GB beside the compiler cache; a
# disk that fills mid-build shows only as a linker's bus error, so the free
# space is printed first, with a warning when it looks too little.
report_free_disk() {
  mkdir -p "$build_dir"
  local free_kb
  free_kb="$(df -Pk "$build_dir" | awk 'NR==2 {print $4}')"
  echo "free disk for $build_dir: $((free_kb / 1024)) MB"
  if [ "$free_kb" -lt $((6 * 1024 * 1024)) ]; then
    echo "warning: less than 6 GB free; the build may run out of disk" >&2
  fi
}
