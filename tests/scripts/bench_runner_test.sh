#!/usr/bin/env bash
# scripts/bench-run with stand-in programs: one that fails, one that needs
# standard input, one that reads all of it, one that crashes, one killed
# outright before its time is up (as the out-of-memory killer would), one
# silent, one past the default time limit, one past a limit of its own, and
# one given more than the default that needs it. The runner must run every
# listed program, name each that gave no figures, why and its log, say how
# many ran, and exit non-zero; a list whose
# programs all give figures exits 0; each program runs on the processors the
# stand-in bench_steady_cpus beside its list names.
set -uo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# program NAME BODY [LIMIT]: a stand-in listed with its own time limit, if given.
program() {
  local name="$1" body="$2" limit="${3:-}"
  printf '#!/usr/bin/env bash\n%s\n' "$body" > "$work/$name"
  chmod +x "$work/$name"
  printf '%s\t%s%s\n' "$name" "$work/$name" "${limit:+$'\t'$limit}" >> "$work/list.txt"
}

figure='echo "BENCH fake.$(basename "$0") value=1 unit=\"ms\" reference=1 reference_name=\"itself\" target=\"ratio<=2\""'

program first_bench "$figure"
program failing_bench 'echo "about to fail"; exit 3'
program needs_input_bench 'read -r line || exit 4; '"$figure"
program reads_all_bench 'cat > /dev/null; '"$figure"
program crashing_bench 'echo "about to crash"; kill -SEGV $$'
program killed_bench 'echo "killed from outside"; kill -KILL $$'
program silent_bench 'echo "no figures here"'
program slow_bench 'sleep 60; '"$figure"
program patient_bench 'sleep 7; '"$figure" 60
program overrun_bench 'sleep 60; '"$figure" 2
program last_bench "$figure"

# The runner's own standard input carries lines a leaking program would take.
output="$(printf 'one\ntwo\nthree\n' | LUMORO_BENCH_TIMEOUT=5 bash "$root/scripts/bench-run" "$work/list.txt" "$work/results" 2>&1)"
status=$?
echo "$output"

[ "$status" -ne 0 ] || fail "the runner exited 0 though programs failed"
expect() { grep -qF -- "$1" <<< "$output" || fail "no line with: $1"; }
refuse() { ! grep -qF -- "$1" <<< "$output" || fail "a line with: $1"; }
expect "bench: failing_bench did not run: exit 3"
expect "bench: needs_input_bench did not run: exit 4"
expect "bench: crashing_bench did not run: exit 139, killed by signal 11 (SIGSEGV)"
expect "bench: killed_bench did not run: exit 137, killed by signal 9 (SIGKILL)"
expect "bench: silent_bench did not run: no figure"
expect "bench: slow_bench did not run: timed out after 5 s (see $work/results/slow_bench.log)"
expect "bench: overrun_bench did not run: timed out after 2 s (see $work/results/overrun_bench.log)"
refuse "bench: first_bench did not run"
refuse "bench: reads_all_bench did not run"
refuse "bench: patient_bench did not run"
refuse "bench: last_bench did not run"
[ "$(tail -n 1 <<< "$output")" = "bench: 4 of 11 listed programs ran" ] || fail "last line: $(tail -n 1 <<< "$output")"
for name in first_bench reads_all_bench patient_bench last_bench; do
  grep -q "^BENCH fake.$name " "$work/results/$name.log" || fail "$name gave no figure"
done

# Only the programs asked for, all of them giving figures: exit 0.
output="$(bash "$root/scripts/bench-run" "$work/list.txt" "$work/results" first reads_all 2>&1 < /dev/null)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "the runner exited $status for programs that all gave figures"
[ "$(tail -n 1 <<< "$output")" = "bench: 2 of 2 listed programs ran" ] || fail "last line: $(tail -n 1 <<< "$output")"
[ ! -e "$work/results/last_bench.log" ] || fail "a program not asked for ran"

# Each program runs on the processors that bench_steady_cpus, beside the
# list, names; what it says heads the program's log.
cpu="$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"
mkdir "$work/steady"
printf '#!/usr/bin/env bash\necho "processors: kept to %s" >&2\necho %s\n' "$cpu" "$cpu" > "$work/steady/bench_steady_cpus"
printf '#!/usr/bin/env bash\ngrep Cpus_allowed_list /proc/self/status\n%s\n' "$figure" > "$work/steady/affinity_bench"
chmod +x "$work/steady/bench_steady_cpus" "$work/steady/affinity_bench"
printf 'affinity_bench\t%s\n' "$work/steady/affinity_bench" > "$work/steady/list.txt"
output="$(bash "$root/scripts/bench-run" "$work/steady/list.txt" "$work/steady/results" 2>&1 < /dev/null)"
status=$?
echo "$output"
log="$work/steady/results/affinity_bench.log"
[ "$status" -eq 0 ] || fail "the runner exited $status for a program kept to processor $cpu"
[ "$(head -n 1 "$log")" = "processors: kept to $cpu" ] || fail "the log starts: $(head -n 1 "$log")"
grep -qP "^Cpus_allowed_list:\t$cpu\$" "$log" || fail "the program ran on: $(grep Cpus_allowed_list "$log")"

[ "$failures" -eq 0 ] && echo "bench runner: all checks hold"
exit "$failures"
