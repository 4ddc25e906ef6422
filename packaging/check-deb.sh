#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks its name, control fields, contents
# and desktop metadata. Usage: check-deb.sh BUILD_DIR VERSION APP_ID "ICON_SIZES" PROGRAM...
# VERSION is the package's (upstream version, "-", Debian revision).
set -euo pipefail
build=$1 version=$2 app_id=$3
upstream=${version%-*}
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
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ && $maintainer != *localhost* ]] || fail "Maintainer is not a name with a mail address: '$maintainer'"
[[ $(field Homepage) == https://* ]] || fail "Homepage is '$(field Homepage)'"
[[ $(field Recommends) == *xdg-utils* ]] || fail "Recommends lacks xdg-utils: $(field Recommends)"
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
doc="$work/root/usr/share/doc/dks-rzk"
[[ -s $doc/copyright ]] || fail "no usr/share/doc/dks-rzk/copyright"
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not machine-readable"
if [[ ! -s $doc/changelog.Debian.gz ]]; then
  fail "no usr/share/doc/dks-rzk/changelog.Debian.gz"
else
  head -n1 < <(gzip -dc "$doc/changelog.Debian.gz") | grep -q "^dks-rzk ($version) " || fail "changelog's first entry is not $version"
fi
# No path of the build tree in a shipped program (a build folder may be anyone's to write).
for p in "${programs[@]}"; do
  [[ -f $work/root/usr/bin/$p ]] || continue
  if grep -aqF "$(cd "$build" && pwd -P)" "$work/root/usr/bin/$p" || grep -aqF "$build" "$work/root/usr/bin/$p"; then
    fail "usr/bin/$p holds the build folder's path"
  fi
done
if has_program dks-rzk; then
  grep -aqF "$app_id" "$work/root/usr/bin/dks-rzk" || fail "dks-rzk does not name its desktop file $app_id"
fi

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
release_date=$(sed -n "s/.*<release version=\"$upstream\" date=\"\([0-9-]*\)\".*/\1/p" "$metainfo")
if [[ -z $release_date ]]; then
  fail "metainfo has no release $upstream with a date"
elif [[ $release_date > $(date -u +%F) ]]; then
  fail "metainfo's release date $release_date lies in the future"
fi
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

if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are shown.
  if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors"
  fi
  grep -E '^[WE]: ' "$work/lintian.log" >&2 || true
else
  echo "lintian not installed; skipped" >&2
fi

if ((failures)); then
  echo "$failures check(s) failed; package contents:" >&2
  dpkg-deb -c "$deb" >&2
  exit 1
fi
echo "ok: $(basename "$deb") with ${programs[*]}"
