#!/usr/bin/env bash
# Checks the includes against the layer order in cmake/layers.txt: a file
# includes only from its own folder and from the layers below its own. Every
# library has the project root as its include folder, so the build alone
# would not notice a lower layer reaching up. tests/ and bench/ are no layers.
#
#   bash scripts/check_layers.sh [project root]
#
# Names every include that reaches up, or across between the folders of one
# layer, and fails with them.
set -euo pipefail
cd "${1:-"$(dirname "$0")/.."}"

mapfile -t layers < <(grep -v -e '^#' -e '^[[:space:]]*$' cmake/layers.txt)
read -r -a folders <<< "${layers[*]}"

find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -zu |
  xargs -0 awk -v order="$(printf '%s\n' "${layers[@]}")" '
    BEGIN {
      n = split(order, lines, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(lines[i], names, " ")
        for (j = 1; j <= m; ++j) rank[names[j]] = i
      }
    }
    # The layer folder that a path lies in, the innermost one; "" for none.
    function folder_of(path,    best, f) {
      best = ""
      for (f in rank) {
        if (index(path, f "/") == 1 && length(f) > length(best)) best = f
      }
      return best
    }
    FNR == 1 { own = folder_of(FILENAME) }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      target = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target)
      sub(/[">].*$/, "", target)
      layer = folder_of(target)
      if (layer == "" || layer == own || rank[layer] < rank[own]) next
      printf "%s:%d: includes %s, but %s is not below %s\n", FILENAME, FNR, target, layer, own
      bad = 1
    }
    END { exit bad + 0 }
  ' || {
  echo "The layers, lowest first (cmake/layers.txt):" >&2
  printf '  %s\n' "${layers[@]}" >&2
  exit 1
}
