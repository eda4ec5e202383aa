#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a folder of its own as
# it would install, and starts it there as a new user would: the package's control data,
# the desktop entry, the first start preparing the user's folders with the demo data, the
# program's start-up reaching the loaded tables, krbtool on those tables, and a second
# start that leaves the user's data as it is.
#   installed_package.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; fail "cpack could not build the package"; }
debs=("$work"/package/karuneda_*.deb)
[ -f "${debs[0]}" ] || fail "no karuneda_*.deb in $work/package"
deb=${debs[0]}

# The control data: name, the libraries the programs link, the fonts, the configuration.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6printsupport6 libqt6network6 zlib1g fonts-noto-cjk \
    fonts-morisawa-bizud-gothic; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = karuneda ] || fail "package name"
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/karuneda/KRB.INI "$work/control/conffiles" || fail "KRB.INI is not a conffile"

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in karuneda krbtool krbtool-report karuneda-server; do
  [ -x "$root/usr/lib/karuneda/bin/$program" ] || fail "$program is not installed"
done
# The programs read ../ENV/KRB.INI beside their folder: the machine's configuration.
[ -f "$root/usr/lib/karuneda/ENV/KRB.INI" ] || fail "no KRB.INI in /usr/lib/karuneda/ENV"
desktop=$root/usr/share/applications/karuneda.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
grep -qx 'Name=カルネダ' "$desktop" || fail "desktop entry name"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, not installed"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "no icon $icon_name"
"$root/usr/bin/karuneda-server" --help >/dev/null || fail "karuneda-server does not run"

# A new user: nothing in the home folder yet.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
unset KARUNEDA_SYSTEM_DIR
data=$HOME/karuneda/DATA

# Starts the installed program by its command and waits until its start-up has read the
# configuration and holds the loaded table folder (it is then asking for the password),
# then ends it.
start_program() {
  rm -f "$work/program.log"
  "$root/usr/bin/$exec_name" >"$work/program.log" 2>&1 &
  program_pid=$!
  for _ in $(seq 600); do
    if grep -qs 'カルネダ' "$data/KRB.LOCK"; then
      kill "$program_pid"
      wait "$program_pid" 2>/dev/null || true
      program_pid=
      return 0
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/program.log" >&2
  fail "the program did not reach its loaded tables"
}

start_program
[ -d "$HOME/karuneda/PDF" ] || fail "the first start made no PDF folder"
[ -d "$XDG_CONFIG_HOME/karuneda/SYSTEM" ] || fail "the first start made no settings folder"
"$root/usr/bin/krbtool" check "$data" >"$work/check.log" 2>&1 \
  || { cat "$work/check.log"; fail "krbtool check on the first start's tables"; }
grep -q '計算書データ.CDS' "$work/check.log" || fail "krbtool check did not read the tables"

# krbtool's report command runs the report program installed beside it.
"$root/usr/bin/krbtool" report period --data "$data" --out "$HOME/period.pdf" \
  --organizer 東京美術倶楽部交換会 \
  >"$work/report.log" 2>&1 || { cat "$work/report.log"; fail "krbtool report"; }
[ -s "$HOME/period.pdf" ] || fail "krbtool report wrote no PDF"

# A later start keeps what the user has.
before=$(cd "$data" && md5sum ./*.CDS)
start_program
after=$(cd "$data" && md5sum ./*.CDS)
[ "$before" = "$after" ] || fail "a second start changed the table files"
echo "installed package: ok ($(basename "$deb"))"
