#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The layers, lowest first;
# a folder may include its own headers and those of the folders listed after it.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A below=(
  [base]=""
  [store]="base"
  [console]="base"
  [console/host]="console base"
  [console/terminal]="console base"
  [console/script]="console base"
  [console/window]="console base"
  [program]="console store base"
  [calendar]="program console store base"
  [address]="program console store base"
  [viewer]="program console store base"
  [exchange]="store base"
  [exchange/ics]="exchange store base"
  [desktop]="calendar program console store base"
  [shell]="*"
)
status=0
while IFS= read -r file; do
  folder=$(dirname "${file#src/}")
  allowed=" $folder ${below[$folder]-} "
  if [[ -z ${below[$folder]+set} ]]; then
    echo "$file: folder $folder has no layer in scripts/check-layers.sh"
    status=1
    continue
  fi
  [[ $allowed == *" * "* ]] && continue
  while IFS= read -r include; do
    target=$(dirname "$include")
    if [[ $allowed != *" $target "* ]]; then
      echo "$file: includes $include from a layer above or beside $folder"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.h' -o -name '*.cpp' | sort)
exit $status
