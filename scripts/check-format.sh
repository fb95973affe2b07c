#!/usr/bin/env bash
# Lists the C++ files that clang-format would change (with .clang-format at the
# root) and fails when there is any. Fix them with: clang-format -i FILE...
set -eu
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r f; do
    if clang-format --dry-run "$f" 2>&1 | grep -q warning; then bad+=("$f"); fi
done < <(git ls-files '*.cpp' '*.h')
if ((${#bad[@]})); then
    echo "not clang-format clean (${#bad[@]} files):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "clang-format: all files clean"
