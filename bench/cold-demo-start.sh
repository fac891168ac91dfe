#!/usr/bin/env bash
# A cold `scripts/run --demo` (a fresh clone, an empty build folder, no
# compiler cache) to its first login window, beside a cold configure and
# `cmake --build --target lumoro-phone` of another fresh clone, both started
# together at the same number of jobs, so they share the machine's load.
#   bash bench/cold-demo-start.sh [jobs]     (3 each by default)
# Prints both times and their ratio (the demo's goal: within 1.3 times).
set -euo pipefail
jobs="${1:-3}"
source_tree="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d /tmp/lumoro-cold.XXXXXX)"
git clone -q "$source_tree" "$work/demo"
git clone -q "$source_tree" "$work/phone"
export CCACHE_DISABLE=1 LUMORO_JOBS="$jobs"
display=":$((150 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
# The demo in a process group of its own, its kept folders inside $work.
DISPLAY="$display" XDG_DATA_HOME="$work/data" LUMORO_BUILD_DIR="$work/demo-build" \
  setsid bash "$work/demo/scripts/run" --demo >"$work/demo.log" 2>&1 &
demo=$!
started=$(date +%s.%N)
cmake -S "$work/phone" -B "$work/phone-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
configured=$(date +%s.%N)
cmake --build "$work/phone-build" -j "$jobs" --target lumoro-phone >/dev/null
built=$(date +%s.%N)
until grep -q "after scripts/run started" "$work/demo.log"; do
  kill -0 "$demo" 2>/dev/null || { cat "$work/demo.log"; exit 1; }
  sleep 1
done
kill -TERM -- "-$demo" 2>/dev/null || true
wait "$demo" 2>/dev/null || true
kill "$xvfb"
demo_s=$(grep -o '[0-9.]* s after scripts/run started' "$work/demo.log" | head -1 | cut -d' ' -f1)
phone_s=$(echo "$built - $started" | bc)
echo "scripts/run --demo to the login window: $demo_s s"
echo "lumoro-phone configured and built: $phone_s s (the build alone $(echo "$built - $configured" | bc) s)"
echo "ratio: $(echo "scale=2; $demo_s / $phone_s" | bc)"
rm -rf "$work"
