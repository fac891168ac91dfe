#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# The lists live in scripts/deps/: one per folder (<folder>.txt, chat-engine.txt
# for chat/engine), tests.txt (the test framework and the peers the tests
# start), bench.txt (the benchmarks' references) and scripts.txt (the
# toolchain); one package per line, # comments.
# Idempotent and quick when everything is present: apt-get runs only for what
# dpkg does not already report as installed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(cat "$here"/deps/*.txt | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)

# One dpkg-query for every package: a query each took seconds in all.
# A package dpkg has never heard of is left out of its answer, and so missing.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" {print $1}' | sort -u)
mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${installed[@]}"))

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
