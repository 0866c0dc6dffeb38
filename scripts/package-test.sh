#!/usr/bin/env bash
# The installed program as a user gets it: the Debian package that CPack makes
# from the build, installed on this machine, run from an empty folder under
# Xvfb (its picture checked against a reference frame), a viewpoint recorded
# with Enter into the user's copy of camera.dat, then the package removed:
# nothing may stay behind but the user's own files. Needs root (dpkg); CI's
# deep tier runs it.
#   scripts/package-test.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fail() {
  echo "package test: $*" >&2
  [ -f "$work/out.txt" ] && grep -v "^Using technique" "$work/out.txt" | tail -20 >&2
  exit 1
}
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; dpkg -r moatlight moatlight-data >/dev/null 2>&1; rm -rf "$work"' EXIT
[ "$(id -u)" = 0 ] || fail "installing a package needs root"
! dpkg-query -W -f='${Status}' moatlight 2>/dev/null | grep -q "install ok" || fail "moatlight is installed already"

# The install rules after a build that made the programs but no manual page
# (scripts/run.sh's build before it made one): installed, with a note.
page=$build/moatlight.6.gz
mv "$page" "$page.kept"
(cd "$build" && cmake --install . --prefix "$work/prefix" >"$work/install.log" 2>&1)
installed_status=$?
mv "$page.kept" "$page"
[ "$installed_status" = 0 ] && [ -x "$work/prefix/bin/moatlight" ] || { cat "$work/install.log" >&2; fail "the install without a manual page failed"; }
grep -q "No manual page: build the man_page target to install it" "$work/install.log" || fail "the install without a manual page said nothing"
rm -rf "$work/prefix"
echo "installed without a manual page: $(grep -o 'No manual page.*' "$work/install.log")"

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
# Two packages: the programs, and the data every architecture shares.
deb=$(find "$work/package" -maxdepth 1 -name 'moatlight_*_amd64.deb' | head -n 1)
data_deb=$(find "$work/package" -maxdepth 1 -name 'moatlight-data_*_all.deb' | head -n 1)
[ -n "$deb" ] && [ -n "$data_deb" ] || fail "cpack made no .deb of the programs and of the data: $(ls "$work/package")"
[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "the data package is not architecture-independent"
dpkg-deb -c "$deb" | grep -q "usr/share/moatlight/" && fail "the programs' package holds data"
dpkg-deb -c "$data_deb" | grep -q "\.mips$" && fail "the data package holds the sky's level files"
# Installed size in kB, both packages: under 40 MB without the level files.
size=$(( $(dpkg-deb -f "$deb" Installed-Size) + $(dpkg-deb -f "$data_deb" Installed-Size) ))
[ "$size" -lt 40960 ] || fail "the packages install $size kB"
echo "packages: $(basename "$deb") (depends on: $(dpkg-deb -f "$deb" Depends)), $(basename "$data_deb"); $size kB installed"
# Debian's own checks of a package, at their default level: no error, no warning.
if ! command -v lintian >/dev/null; then
  apt-get install -y -qq --no-install-recommends lintian >/dev/null 2>&1 || fail "cannot install lintian"
fi
lintian --fail-on error,warning "$deb" "$data_deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian reports errors or warnings"; }
echo "lintian: no error and no warning on either package"
dpkg -i "$data_deb" "$deb" >/dev/null || fail "dpkg -i failed"
command -v moatlight >/dev/null || fail "moatlight is not on the PATH after the install"
[ -f /usr/share/man/man6/moatlight.6.gz ] || fail "no manual page"
sections=$(zcat /usr/share/man/man6/moatlight.6.gz | sed -n 's/^\.SH //p' | tr -d '"' | paste -sd, -)
[ "$sections" = "NAME,SYNOPSIS,DESCRIPTION,OPTIONS,KEYS,FILES,ENVIRONMENT,EXIT STATUS,EXAMPLES" ] ||
  fail "the manual page's sections are $sections"
readelf -S /usr/bin/moatlight | grep -q "\.symtab" && fail "the installed program is not stripped"
cmp -s /usr/share/doc/moatlight/copyright "$root/LICENSE" || fail "the package does not carry the licence as its copyright file"
[ -f /usr/share/applications/moatlight.desktop ] && grep -q "^Exec=moatlight$" /usr/share/applications/moatlight.desktop ||
  fail "no menu entry that runs moatlight"
[ "$("$build/tests/screen_probe" size /usr/share/icons/hicolor/256x256/apps/moatlight.png)" = 256x256 ] ||
  fail "no 256 x 256 icon for the menu entry"
installed=$(dpkg -L moatlight moatlight-data | grep -v '/$' | while read -r f; do [ -d "$f" ] || echo "$f"; done)

# From an empty folder, as the package installed it; HOME a folder of the test's.
mkdir -p "$work/empty" "$work/home"
cd "$work/empty" || exit 1
export HOME=$work/home ALSOFT_DRIVERS=null
unset XDG_DATA_HOME XDG_CACHE_HOME
"$root/tests/with-xvfb.sh" moatlight --windowed --frames 2 --screenshot shot.png >"$work/out.txt" 2>&1 ||
  fail "the installed demo failed from an empty folder"
grep -q "^Reading the demo's data from /usr/share/moatlight$" "$work/out.txt" || fail "no line naming the data folder"
# The first start makes the sky's level files into the user's cache and says so; the next reads them.
levels=$HOME/.cache/moatlight/levels
[ "$(grep -c "^Note: the mipmap chain of Data/alpine_[a-z]*\.tga is made at this start and kept in $levels/alpine_[a-z]*-[0-9a-f]*\.mips for the next$" "$work/out.txt")" = 6 ] ||
  fail "the first start did not say it keeps six level files in $levels"
[ "$(find "$levels" -name 'alpine_*.mips' | wc -l)" = 6 ] || fail "no six level files in $levels: $(ls "$levels")"
echo "first start: six level files made into $levels"
[ "$("$build/tests/screen_probe" size shot.png)" = 1280x1024 ] || fail "no whole picture in shot.png"
"$root/tests/with-xvfb.sh" moatlight --windowed --step 0.35 --viewpoint 19 --frames 2 --screenshot overview.png \
  >"$work/out.txt" 2>&1 || fail "the installed demo failed at viewpoint 19"
"$build/tests/frame_compare" overview.png "$root/tests/reference/castle-overview.png" "$work/differences" ||
  fail "the installed demo's picture differs from the reference frame"
grep -q "mipmap chain" "$work/out.txt" && fail "the second start did not read the cached level files: $(grep 'mipmap chain' "$work/out.txt")"
echo "installed demo from an empty folder: its picture from the cached level files matches the reference frame"

# keys_at_installed_demo OUT KEY:ANSWER...: the installed demo in the working
# folder under Xvfb, its output in OUT; each KEY pressed once the one before
# was answered with a line holding ANSWER, then Escape.
keys_at_installed_demo() {
  local out=$1
  shift
  "$root/tests/with-xvfb.sh" bash -c '
    out=$1
    shift
    moatlight --windowed --quality low >"$out" 2>&1 &
    demo=$!
    for _ in $(seq 1 600); do grep -q "^Camera speed at" "$out" && break; sleep 0.2; done
    for pair in "$@"; do
      xdotool keydown "${pair%%:*}"; sleep 0.3; xdotool keyup "${pair%%:*}"
      for _ in $(seq 1 300); do grep -q "${pair#*:}" "$out" && break; sleep 0.2; done
    done
    xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
    wait $demo' _ "$out" "$@"
}

# Enter: the user's copy of camera.dat is made from the installed one and grows.
copy=$HOME/.local/share/moatlight/camera.dat
lines=$(grep -c '' /usr/share/moatlight/camera.dat)
keys_at_installed_demo "$work/out.txt" Return:viewpoint || fail "the installed demo did not end with Escape"
grep -q "^Saved viewpoint $((lines - 0)) to $copy$" "$work/out.txt" || fail "Enter did not save into $copy"
[ "$(grep -c '' "$copy")" = $((lines + 1)) ] || fail "the user's camera.dat does not hold one line more than the installed one"
echo "Enter: $(grep '^Saved viewpoint' "$work/out.txt")"

# Started inside the installed data folder, as root: Enter and F12 go to the
# user's folders, nothing is written into the package's folder.
touch "$work/before-inside"
(cd /usr/share/moatlight && keys_at_installed_demo "$work/inside.txt" Return:viewpoint F12:screenshot) ||
  fail "the demo started inside the installed folder did not end with Escape"
grep -q "^Saved viewpoint $((lines + 1)) to $copy$" "$work/inside.txt" || fail "inside the installed folder: Enter did not save into $copy"
grep -q "^saved screenshot $HOME/.local/share/moatlight/screenshots/moatlight-" "$work/inside.txt" ||
  fail "inside the installed folder: F12 did not save into the user's folder: $(grep screenshot "$work/inside.txt")"
written=$(find /usr/share/moatlight -newer "$work/before-inside" | head -3)
[ -z "$written" ] || fail "the demo wrote into the installed folder: $written"
echo "started inside the installed folder as root: $(grep '^Saved viewpoint' "$work/inside.txt"); nothing written there"

# Removed: every installed file gone, the user's files kept.
dpkg -r moatlight moatlight-data >/dev/null || fail "dpkg -r failed"
for f in $installed; do [ ! -e "$f" ] || fail "$f stayed after the package was removed"; done
[ ! -e /usr/share/moatlight ] || fail "/usr/share/moatlight stayed after the package was removed"
[ -f "$copy" ] && [ -f shot.png ] || fail "the user's files went with the package"
echo "removed: $(echo "$installed" | wc -l) installed files gone, the user's camera.dat and pictures kept"
