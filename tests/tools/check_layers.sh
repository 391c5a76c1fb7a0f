#!/usr/bin/env bash
# check_layers.sh <source root> <layer>...   (lowest layer first)
#
# Fails when a file of one layer includes a header of a layer above it, a
# project header by a bare name, or a folder that is no layer: the layers
# are the folders of <source root>, and each may include only its own
# folder and those listed before it.
set -uo pipefail
root=$1
shift
layers=("$@")

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

faults=0
for own in "${layers[@]}"; do
  own_rank=$(rank "$own")
  for file in "$root/$own"/*.hpp "$root/$own"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      number=${line%%:*}
      header=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"${line#*:}")
      [ -n "$header" ] || continue
      folder=${header%%/*}
      if [ "$folder" = "$header" ]; then
        echo "$file:$number: \"$header\" names no folder" >&2
        faults=$((faults + 1))
        continue
      fi
      rank_of=$(rank "$folder")
      if [ "$rank_of" -lt 0 ]; then
        echo "$file:$number: \"$header\" is in no layer" >&2
        faults=$((faults + 1))
      elif [ "$rank_of" -gt "$own_rank" ]; then
        echo "$file:$number: $own includes \"$header\" from the higher layer $folder" >&2
        faults=$((faults + 1))
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
  done
done
if [ "$faults" -ne 0 ]; then
  echo "$faults include(s) break the layer order: ${layers[*]}" >&2
  exit 1
fi
echo "includes follow the layer order: ${layers[*]}"
