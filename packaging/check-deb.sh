#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks its name, control fields, contents
# and desktop metadata. Usage: check-deb.sh BUILD_DIR VERSION APP_ID "ICON_SIZES" PROGRAM...
set -euo pipefail
build=$1 version=$2 app_id=$3
read -r -a sizes <<<"$4"
shift 4
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
has_program() { local p; for p in "${programs[@]}"; do [[ $p == "$1" ]] && return 0; done; return 1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/out/dks-rzk_${version}_${arch}.deb"
if [[ ! -f $deb ]]; then
  echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$work/out")" >&2
  exit 1
fi

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == dks-rzk ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
for lib in libqt6core6 libsqlite3-0 libc6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib (shlibdeps): $depends"
done

# Contents: every program, runnable as installed; the licence; the desktop side with the window program.
dpkg-deb -x "$deb" "$work/root"
for p in "${programs[@]}"; do
  bin="$work/root/usr/bin/$p"
  if [[ ! -x $bin ]]; then
    fail "usr/bin/$p missing"
  elif ! QT_QPA_PLATFORM=offscreen "$bin" --help >/dev/null 2>&1; then
    fail "usr/bin/$p --help does not run"
  fi
done
[[ -s $work/root/usr/share/doc/dks-rzk/copyright ]] || fail "no usr/share/doc/dks-rzk/copyright"

share="$work/root/usr/share"
desktop="$share/applications/$app_id.desktop"
metainfo="$share/metainfo/$app_id.metainfo.xml"
icons=("$share/icons/hicolor/scalable/apps/$app_id.svg")
for s in "${sizes[@]}"; do icons+=("$share/icons/hicolor/${s}x${s}/apps/$app_id.png"); done
if has_program dks-rzk; then
  for f in "$desktop" "$metainfo" "${icons[@]}"; do [[ -s $f ]] || fail "${f#"$work/root"} missing"; done
else
  # Without the window program the package carries no desktop entry; check the built ones.
  [[ ! -e $desktop ]] || fail "desktop entry shipped without dks-rzk"
  desktop="$build/packaging/$app_id.desktop"
  metainfo="$build/packaging/$app_id.metainfo.xml"
  icons=()
  for s in "${sizes[@]}"; do icons+=("$build/packaging/icons/hicolor/${s}x${s}/apps/$app_id.png"); done
fi

# The PNG sizes: width and height from the IHDR chunk.
for f in "${icons[@]}"; do
  [[ $f == *.png ]] || continue
  if [[ ! -s $f ]]; then
    fail "$f missing"
    continue
  fi
  want=$(basename "$(dirname "$(dirname "$f")")")
  want=${want%%x*}
  read -r w h < <(od -An -tu1 -j16 -N8 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $w == "$want" && $h == "$want" ]] || fail "$f is ${w}x${h}, not ${want}x${want}"
done

grep -q '^Name\[ru\]=' "$desktop" || fail "desktop entry has no Russian Name"
grep -q '^Comment\[ru\]=Программа управления регуляторами температуры серии RZK$' "$desktop" || fail "desktop entry has no Russian Comment"
grep -q "^Icon=$app_id\$" "$desktop" || fail "desktop entry names another icon"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not installed; skipped" >&2
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
else
  echo "appstreamcli not installed; skipped" >&2
fi

if ((failures)); then
  echo "$failures check(s) failed; package contents:" >&2
  dpkg-deb -c "$deb" >&2
  exit 1
fi
echo "ok: $(basename "$deb") with ${programs[*]}"
