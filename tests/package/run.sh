#!/usr/bin/env bash
# The manual pages and the Debian package, as CI checks them:
#   1. every manual page formats without a warning (groff -ww; the Japanese ones through preconv, -K utf8);
#   2. cmake --workflow --preset release, then cpack --preset deb, and lintian finds no error in the package and
#      no hardening tag (nor a .comment section), pedantic and informational tags included;
#   3. the package installs with apt-get, the installed programs convert samples/tone.wav there and back from
#      PATH, man finds both pages (English and Japanese), and the package is purged again.
# Installs lintian, man-db, groff and dpkg-dev when they are missing. Needs root (or sudo) for apt-get.
set -euo pipefail

cd "$(dirname "$0")/../.."
source_dir=$(pwd)

source tests/lib.sh

# --- what the checks need -----------------------------------------------------------------------------------
missing=()
command -v lintian >/dev/null || missing+=(lintian)
command -v man >/dev/null || missing+=(man-db)
command -v groff >/dev/null || missing+=(groff)
command -v preconv >/dev/null || missing+=(groff)
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v gzip >/dev/null || missing+=(gzip)
install_missing "${missing[@]}"

# --- 1. the manual pages --------------------------------------------------------------------------------------
# groff's default device checks the English pages as they stand; the utf8 device also has the Japanese glyphs,
# and its line breaking finds a Japanese run too long for a line.
echo "== checking the manual pages"
warnings=0
for page in man/*.1 man/ja/*.1; do
  devices=(-Tutf8)
  case "$page" in man/ja/*) ;; *) devices+=("") ;; esac
  for device in "${devices[@]}"; do
    out=$(groff -t -K utf8 ${device:+"$device"} -ww -z -man "$page" 2>&1)
    if [ -n "$out" ]; then
      echo "$out"
      warnings=1
    fi
  done
done
if [ "$warnings" -ne 0 ]; then
  echo "package: the manual pages have groff warnings" >&2
  exit 1
fi

# --- 2. the package -------------------------------------------------------------------------------------------
echo "== building the release preset and the Debian package"
cmake --workflow --preset release
rm -f build/release/*.deb
cpack --preset deb
debs=(build/release/*.deb)
deb=${debs[0]}
[ ${#debs[@]} -eq 1 ] && [ -f "$deb" ] || { echo "package: expected one .deb in build/release" >&2; exit 1; }
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
package=$(dpkg-deb --field "$deb" Package)
version=$(dpkg-deb --field "$deb" Version)
changelog_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' packaging/changelog)
if [ "$version" != "$changelog_version" ]; then
  echo "package: version $version, but packaging/changelog's last entry is $changelog_version" >&2
  exit 1
fi

echo "== lintian $deb"
# Errors fail the step; warnings and notes are shown.
lintian --fail-on error --display-info "$deb"
# The programs are hardened as Debian's own are: no hardening tag, and no .comment section, even among the
# pedantic and informational tags.
hardening=$(lintian --pedantic --display-info "$deb" 2>/dev/null | grep -E 'hardening-|binary-has-unneeded-section' || true)
if [ -n "$hardening" ]; then
  echo "$hardening"
  echo "package: the programs lack the usual hardening" >&2
  exit 1
fi

# --- 3. installed -----------------------------------------------------------------------------------------------
echo "== installing $deb"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$source_dir/$deb"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >/dev/null || true' EXIT
for program in vastik dremlo; do
  found=$(command -v "$program" || true)
  [ "$found" = /usr/bin/$program ] || { echo "package: $program on PATH is '${found}', not /usr/bin/$program" >&2; exit 1; }
done
(
  cd "$scratch"
  cp "$source_dir/samples/tone.wav" tone.wav
  vastik tone.wav tone.csv >/dev/null 2>&1 </dev/null
  dremlo tone.csv copy.wav >/dev/null 2>&1 </dev/null
  cmp tone.wav copy.wav
)
echo "installed vastik and dremlo: samples/tone.wav came back byte for byte"

# Some images tell dpkg to leave /usr/share/man out (a path-exclude in /etc/dpkg/dpkg.cfg.d); there the pages
# cannot be found after an install, so they are looked for in the package itself instead.
if grep -qs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
  echo "package: this machine's dpkg leaves out /usr/share/man ($(grep -ls '^path-exclude=/usr/share/man' \
       /etc/dpkg/dpkg.cfg.d/* | paste -sd ' ')); checking the pages in the package instead"
  dpkg-deb -x "$deb" "$scratch/root"
  for page in man1/vastik.1.gz man1/dremlo.1.gz ja/man1/vastik.1.gz ja/man1/dremlo.1.gz; do
    LANG=C.UTF-8 man --warnings -l "$scratch/root/usr/share/man/$page" >/dev/null
  done
else
  for program in vastik dremlo; do
    english=$(man -w "$program")
    japanese=$(man -L ja -w "$program")
    echo "man -w $program: $english; man -L ja -w $program: $japanese"
    [ "$english" = /usr/share/man/man1/$program.1.gz ] || { echo "package: man did not find $program(1)" >&2; exit 1; }
    [ "$japanese" = /usr/share/man/ja/man1/$program.1.gz ] ||
      { echo "package: man did not find the Japanese $program(1)" >&2; exit 1; }
    LANG=C.UTF-8 man --warnings "$program" >/dev/null
    LANG=C.UTF-8 man --warnings -L ja "$program" >/dev/null
  done
fi

echo "== removing $package"
as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package"
for program in vastik dremlo; do
  [ ! -e /usr/bin/$program ] || { echo "package: /usr/bin/$program is still there after the purge" >&2; exit 1; }
done
trap 'rm -rf "$scratch"' EXIT
echo "package: built, checked, installed, run and removed"
