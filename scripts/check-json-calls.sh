#!/usr/bin/env bash
# Every Value becomes text through plat::writeJson (bad UTF-8 replaced) and
# every text becomes a Value through plat::readJson (depth limited); a direct
# call of the JSON library's dump or parse anywhere else fails the run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
pattern='[.>]dump\(|\bjson::parse\(|\bValue::parse\(|\bDict::parse\(|\bbasic_json<[^>]*>::parse\('
found=$(git ls-files -- '*.cpp' '*.h' ':!platform/core/src/Value.cpp' | xargs -r grep -nE "$pattern" || true)
if [[ -n "$found" ]]; then
    echo "Write and read JSON with plat::writeJson / plat::readJson (platform/core/Value.h), not directly:" >&2
    echo "$found" >&2
    exit 1
fi
