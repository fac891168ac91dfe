# Shared by scripts/test and scripts/run.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${LUMORO_BUILD_DIR:-$root/build}"
# LUMORO_JOBS caps the parallel build and test jobs (default: every core).
jobs="${LUMORO_JOBS:-$(nproc)}"
# The tests spend about half their time waiting on their peers, the X server
# and the window manager, so with no cap set they run half as many again as
# there are cores at once (docs/tests.md, "Tests at once"); LUMORO_TEST_JOBS
# sets the number outright.
test_jobs="${LUMORO_TEST_JOBS:-${LUMORO_JOBS:-$(( $(nproc) * 3 / 2 ))}}"
# ccache keeps its cache outside the checkout so fresh clones on one machine
# reuse it. A machine-wide folder that another user made (root, say) exists
# but takes no writes from this one, and ccache then fails every compile: the
# user's own cache folder serves instead.
usable_cache_folder() { mkdir -p "$1" 2>/dev/null && [ -w "$1" ] && [ -x "$1" ]; }
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/lumoro-ccache}"
if ! usable_cache_folder "$CCACHE_DIR"; then
  export CCACHE_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/lumoro-ccache"
  usable_cache_folder "$CCACHE_DIR" || echo "warning: no writable compiler cache folder ($CCACHE_DIR)" >&2
fi
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths relative to the checkout, and no working folder in the hash, so clones
# in other folders hit the same cache entries.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

# configure_and_build [target...] [-- cmake options...]
configure_and_build() {
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  [ ${#targets[@]} -gt 0 ] || targets=(all)
  report_free_disk
  configure "$@"
  cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
}

# configure [cmake options...]: cmake runs when the build folder has not been
# configured yet, for another build type, or with options given. Otherwise
# ninja's own check reruns it whenever a file cmake read has changed, so a
# warm start skips the seconds a configure takes.
configure() {
  local build_type="${LUMORO_BUILD_TYPE:-RelWithDebInfo}"
  if [ $# -eq 0 ] && [ -f "$build_dir/build.ninja" ] &&
    grep -qx "CMAKE_BUILD_TYPE:STRING=$build_type" "$build_dir/CMakeCache.txt" 2>/dev/null; then
    return 0
  fi
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@"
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

# The phases of a CI run: install, fuzz build, fuzz runs, test build, tests.
# `lumoro_phase NAME` ends the open phase, if any, and opens NAME;
# `lumoro_phase_end` ends it. A phase still open when the script exits ends
# with the script's exit status. A phase that fails is named on standard
# error, so a failed run says where it stopped. With LUMORO_PHASE_LOG set
# (scripts/ci-time), each phase appends a line to that file:
#   NAME <tab> EXIT STATUS <tab> WALL SECONDS <tab> CPU SECONDS
# where the CPU time is user + system of every process the script ran and
# waited for during the phase.
lumoro_phase() {
  lumoro_phase_end
  _lumoro_phase_name="$1"
  _lumoro_phase_wall="$(date +%s.%N)"
  _lumoro_phase_cpu="$(_lumoro_cpu_seconds)"
  trap '_lumoro_phase_close $?' EXIT
}

lumoro_phase_end() { _lumoro_phase_close 0; }

_lumoro_phase_close() {
  local status="$1"
  [ -n "${_lumoro_phase_name:-}" ] || return 0
  if [ "$status" != 0 ]; then
    echo "ci: the $_lumoro_phase_name phase failed (exit status $status)" >&2
  fi
  if [ -n "${LUMORO_PHASE_LOG:-}" ]; then
    local wall cpu
    wall="$(awk -v a="$_lumoro_phase_wall" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')"
    cpu="$(awk -v a="$_lumoro_phase_cpu" -v b="$(_lumoro_cpu_seconds)" 'BEGIN {printf "%.1f", b - a}')"
    printf '%s\t%s\t%s\t%s\n' "$_lumoro_phase_name" "$status" "$wall" "$cpu" >>"$LUMORO_PHASE_LOG"
  fi
  _lumoro_phase_name=""
}

# User + system seconds of this shell and of the processes it has waited for.
_lumoro_cpu_seconds() {
  sed 's/.*) //' "/proc/$$/stat" |
    awk -v tick="$(getconf CLK_TCK)" '{printf "%.2f", ($12 + $13 + $14 + $15) / tick}'
}
