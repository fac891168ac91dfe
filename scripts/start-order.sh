#!/usr/bin/env bash
# Writes app/start-order.txt: the functions of lumoro-phone that run from
# its start until the login window idles, with a fresh and with a warm HOME
# (callgrind, offscreen). The link places them side by side (app/CMakeLists.txt),
# so the start touches a few runs of code pages instead of most of the text.
# Run it after changing what the start does:
#   bash scripts/start-order.sh [path/to/lumoro-phone]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/app/lumoro-phone}"
out="$here/app/start-order.txt"
work="$(mktemp -d /tmp/lumoro-start-order-XXXXXX)"
trap 'rm -rf "$work"' EXIT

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
    for _ in $(seq 1 1200); do
        grep -q "^first-frame " "$work/$name.log" && break
        sleep 0.1
    done
    sleep 1
    kill -TERM "$pid"
    wait "$pid" || true
}

profile "$work/home" fresh
profile "$work/home" warm

# The program's own functions that ran, by their (mangled) symbol names.
python3 - "$program" "$out" "$work"/fresh.out "$work"/warm.out <<'EOF'
import re, subprocess, sys

program, out, profiles = sys.argv[1], sys.argv[2], sys.argv[3:]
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
symbols = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True).stdout
defined = {line.split()[2] for line in symbols.splitlines() if len(line.split()) == 3 and line.split()[1] in "tTwW"}
kept = sorted(name for name in names if name in defined)
with open(out, "w") as listing:
    listing.write("\n".join(kept) + "\n")
print(f"{out}: {len(kept)} functions")
EOF
