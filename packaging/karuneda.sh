#!/bin/sh
# Starts the installed カルネダ. The configuration it reads, ../ENV/KRB.INI beside the
# program, is the machine's /etc/karuneda/KRB.INI; its folders may lie in each user's own
# home ("~/..."; the package's configuration uses ~/karuneda/DATA for the table files and
# ~/karuneda/PDF for PDF output). On a user's first start such folders are created and an
# empty table folder gets the demo data; a table folder that holds anything is left as it
# is. The PDF printer's settings go to the user's configuration folder.
set -eu
here=$(dirname "$(readlink -f "$0")")
lib="$here/../lib/karuneda"
ini="$lib/ENV/KRB.INI"

setting() {
  [ -r "$ini" ] || return 0
  sed -n "/^\[DIR\]/,/^\[/{s/^$1=\(.*\)\$/\1/p}" "$ini" | tr -d '\r' | head -n 1
}
# A folder in the user's home, as the program reads "~/..."; nothing for other folders.
home_folder() {
  case $1 in
    "~"/*) printf '%s/%s\n' "$HOME" "${1#"~"/}" ;;
  esac
}

data=$(home_folder "$(setting BUPDIR)")
pdf=$(home_folder "$(setting BINDIR)")
[ -n "$pdf" ] && mkdir -p "$pdf"
if [ -n "$data" ]; then
  mkdir -p "$data"
  # Without the demo data the program still starts and names each missing table file.
  if [ -z "$(ls -A "$data")" ]; then
    "$lib/bin/krbtool" demo "$data" >/dev/null || echo "karuneda: no demo data in $data" >&2
  fi
fi
KARUNEDA_SYSTEM_DIR=${KARUNEDA_SYSTEM_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/karuneda/SYSTEM}
mkdir -p "$KARUNEDA_SYSTEM_DIR"
export KARUNEDA_SYSTEM_DIR
exec "$lib/bin/karuneda" "$@"
