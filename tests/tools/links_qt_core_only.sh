#!/bin/sh
# Fails unless the program given links Qt Core and no GUI library of Qt.
set -eu
libs=$(ldd "$1")
echo "$libs" | grep -q 'libQt6Core' || { echo "no Qt Core in ldd output of $1"; exit 1; }
if echo "$libs" | grep -E 'libQt6(Gui|Widgets|PrintSupport|DBus)'; then
  echo "$1 links GUI libraries"
  exit 1
fi
