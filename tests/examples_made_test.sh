#!/usr/bin/env bash
# The example files are the ones scripts/make-examples makes from examples/src/: made afresh
# into a temporary folder, each must be its checked-in copy byte for byte (a source edited without
# the script run, or a made file edited by hand, fails).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT

bash "$root/scripts/make-examples" "$made" >/dev/null
status=0
for name in slovarh pravila text; do
  for folder in "" utf8/; do
    cmp "$made/$folder$name.txt" "$root/examples/$folder$name.txt" || status=1
  done
done
exit "$status"
