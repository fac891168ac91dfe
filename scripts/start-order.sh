#!/usr/bin/env bash
# Writes app/start-order.txt: the functions of lumoro-phone that run from
# its start until the login window idles, with a fresh and with a warm HOME,
# followed by those that signing in adds until the main window idles (the
# demo's organisation, signed in as alice through the control interface);
# callgrind, offscreen. The link places them side by side in that order
# (app/CMakeLists.txt), so the start and then the signed-in program at rest
# touch a few runs of code pages instead of most of the text.
# Run it after changing what the start or the sign-in does:
#   bash scripts/start-order.sh [path/to/lumoro-phone [path/to/lumoro_demo]]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/app/lumoro-phone}"
demo="${2:-$(dirname "$program")/../tests/support/lumoro_demo}"
out="$here/app/start-order.txt"
work="$(mktemp -d /tmp/lumoro-start-order-XXXXXX)"
demo_pid=""
# The demo stops its servers when its program exits: a failed step ends
# the program under callgrind, then waits for the demo.
finish() {
    if [ -n "$demo_pid" ]; then
        pkill -TERM -f -- "--callgrind-out-file=$work/" || true
        wait "$demo_pid" || true
    fi
    rm -rf "$work"
}
trap finish EXIT

# Waits up to `seconds` for `text` in `file`.
wait_for_text() {
    local file="$1" text="$2" seconds="$3"
    for _ in $(seq 1 $((seconds * 10))); do
        grep -q -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "start-order: no \"$text\" in $file after $seconds s" >&2
    return 1
}

# Runs the program under callgrind in `home` until a second after its
# first frame, then ends it through its quit rule (SIGTERM).
profile() {
    local home="$1" name="$2"
    mkdir -p "$home/.config/Lumoro Phone" "$home/run"
    chmod 700 "$home/run"
    [ -f "$home/.config/Lumoro Phone/user-defaults.json" ] ||
        echo '{"control.port": 0}' >"$home/.config/Lumoro Phone/user-defaults.json"
    env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" \
        QT_QPA_PLATFORM=offscreen \
        valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$name.out" \
        "$program" --first-frame >"$work/$name.log" 2>&1 </dev/null &
    local pid=$!
    wait_for_text "$work/$name.log" "^first-frame " 120 || true
    sleep 1
    kill -TERM "$pid"
    wait "$pid" || true
}

# The demo runs the program under callgrind (through a wrapper, as the demo
# runs whatever program it is given); alice signs in through her control
# interface, and the program ends through its quit rule a few seconds after
# her main window shows, once her contacts, pictures and conversations are in.
profile_signed_in() {
    local name="$1" data="$work/demo-data"
    mkdir -p "$data" "$work/demo-home"
    cat >"$work/under-callgrind" <<EOF
#!/usr/bin/env bash
exec valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$name.out" "$program" "\$@"
EOF
    chmod +x "$work/under-callgrind"
    local port
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/demo-home" XDG_DATA_HOME="$data" \
        XDG_CONFIG_HOME="$work/demo-home/.config" XDG_CACHE_HOME="$work/demo-home/.cache" \
        QT_QPA_PLATFORM=offscreen LUMORO_DEMO_CONTROL_PORT="$port" \
        "$demo" "$work/under-callgrind" --fresh >"$work/demo.out" 2>"$work/demo.err" </dev/null &
    demo_pid=$!
    local log="$data/lumoro-demo/alice.log"
    wait_for_text "$work/demo.out" "the login window is up" 240
    local password
    password="$(awk '$1 == "user" && $2 == "alice" { print $4 }' "$work/demo.out")"
    curl -s -m 120 -o /dev/null "http://127.0.0.1:$port/login?userid=alice&password=$password"
    wait_for_text "$log" "main window shown" 240
    wait_for_text "$log" "dialog list shows" 120 || true
    sleep 5
    pkill -TERM -f -- "--callgrind-out-file=$work/$name.out" || true
    wait "$demo_pid" || true
    demo_pid=""
}

[ -x "$demo" ] || { echo "start-order: no demo at $demo (build lumoro_demo)" >&2; exit 1; }
profile "$work/home" fresh
profile "$work/home" warm
profile_signed_in signed-in

# The program's own functions that ran, by their (mangled) symbol names: the
# start's first, then those only the signed-in run added.
python3 - "$program" "$out" "$work"/fresh.out "$work"/warm.out -- "$work"/signed-in.out <<'EOF'
import re, subprocess, sys

program, out = sys.argv[1], sys.argv[2]
rest = sys.argv[3:]
split = rest.index("--")
start_profiles, signed_in_profiles = rest[:split], rest[split + 1:]

def functions_run(profiles):
    names = set()
    for profile in profiles:
        objects, functions, current = {}, {}, None
        for line in open(profile, errors="replace"):
            m = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line)
            if m:
                if m.group(3):
                    objects[m.group(2)] = m.group(3)
                if m.group(1) == "ob":
                    current = objects.get(m.group(2), "")
                continue
            m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
            if m:
                if m.group(3):
                    functions[m.group(2)] = m.group(3)
                if m.group(1) == "fn" and current and current.endswith("/lumoro-phone"):
                    names.add(functions[m.group(2)])
    return names

symbols = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True).stdout
defined = {line.split()[2] for line in symbols.splitlines() if len(line.split()) == 3 and line.split()[1] in "tTwW"}
start = sorted(name for name in functions_run(start_profiles) if name in defined)
signed_in = sorted(name for name in functions_run(signed_in_profiles) if name in defined and name not in set(start))
with open(out, "w") as listing:
    listing.write("\n".join(start + signed_in) + "\n")
print(f"{out}: {len(start)} functions of the start, then {len(signed_in)} of the signed-in program")
EOF
