#!/usr/bin/env bash
# Checks the installed layout of a build: a staging install validated as the desktop sees it, the
# installed program run, and the Debian package installed into an empty root and removed again.
# Usage: tools/check_install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "安装检查失败：$*" >&2; exit 1; }

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
share=$stage/usr/share
desktop=$share/applications/org.korvana.Korvana.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# Docks match the window (its WM_CLASS / Wayland app id) to the launcher by this.
grep -qx 'StartupWMClass=org.korvana.Korvana' "$desktop" || fail "StartupWMClass is not the application id"
# A ZIP opened with Korvana from a file manager, or dropped on its launcher, reaches the program.
grep -qx 'Exec=korvana %F' "$desktop" || fail "the desktop entry does not pass files to korvana"
grep -qx 'MimeType=application/zip;' "$desktop" || fail "the desktop entry does not take ZIP files"

# The metainfo names the developer always, a screenshot and a homepage exactly when their
# addresses were configured, and validates offline and online (which fetches them). Besides this
# build's, a configuration without addresses and one with a screenshot and a homepage served here.
validate_metainfo() {  # METAINFO EXPECTED_SCREENSHOT_ADDRESS EXPECTED_HOMEPAGE (empty for none)
  local shots homepages
  shots=$(grep -c '<screenshot ' "$1" || true)
  if [ -n "$2" ]; then
    [ "$shots" -eq 1 ] && grep -qF "<image>$2</image>" "$1" || fail "$1 does not name the screenshot $2"
  else
    [ "$shots" -eq 0 ] || fail "$1 names a screenshot though no address was configured"
  fi
  homepages=$(grep -c '<url type="homepage">' "$1" || true)
  if [ -n "$3" ]; then
    [ "$homepages" -eq 1 ] && grep -qF "<url type=\"homepage\">$3</url>" "$1" || fail "$1 does not name the homepage $3"
  else
    [ "$homepages" -eq 0 ] || fail "$1 names a homepage though no address was configured"
  fi
  grep -q '<developer_name>[^<]' "$1" && grep -q '<developer id="[^"]' "$1" || fail "$1 names no developer"
  appstreamcli validate --no-net "$1" >/dev/null || fail "appstreamcli validate --no-net $1"
  appstreamcli validate "$1" >/dev/null || fail "appstreamcli validate $1 (online)"
}
cached_url=$(sed -n 's/^KORVANA_SCREENSHOT_URL:STRING=//p' "$build/CMakeCache.txt")
cached_homepage=$(sed -n 's/^KORVANA_HOMEPAGE_URL:STRING=//p' "$build/CMakeCache.txt")
validate_metainfo "$share/metainfo/org.korvana.Korvana.metainfo.xml" "$cached_url" "$cached_homepage"
mkdir "$work/site"
cp "$(dirname "$0")/../assets/hicolor/256.png" "$work/site/beautify.png"
python3 -c '
import http.server, os, sys
os.chdir(sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
open("port.part", "w").write(str(server.server_address[1])); os.rename("port.part", "port")
server.serve_forever()' "$work/site" 2>/dev/null &
site_pid=$!
trap 'kill $site_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -f "$work/site/port" ] && break; sleep 0.1; done
site="http://127.0.0.1:$(cat "$work/site/port")"
shot="$site/beautify.png"
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for url in "" "$shot"; do
  configured=$work/configured-${#url}
  homepage=${url:+$site/}
  cmake -S "$source_dir" -B "$configured" -G Ninja -DKORVANA_TESTS=OFF -DKORVANA_BENCH=OFF \
    -DKORVANA_SCREENSHOT_URL="$url" -DKORVANA_HOMEPAGE_URL="$homepage" >/dev/null ||
    fail "configuring with KORVANA_SCREENSHOT_URL=$url KORVANA_HOMEPAGE_URL=$homepage"
  validate_metainfo "$configured/dist/org.korvana.Korvana.metainfo.xml" "$url" "$homepage"
done
warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$share/man/man1/korvana.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l: $warnings"
for size in 16 24 32 48 64 128 256; do
  file -b "$share/icons/hicolor/${size}x$size/apps/org.korvana.Korvana.png" |
    grep -q "^PNG image data, $size x $size," || fail "icon $size"
done
bash -n "$share/bash-completion/completions/korvana" || fail "bash completion"

# The copyright file in Debian's machine-readable format, each license named in it written out,
# and the changelog compressed as Debian keeps it, naming this version.
doc=$share/doc/korvana
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -qx 'Files: \*' "$doc/copyright" || fail "copyright has no Files: * paragraph"
for license in $(sed -n 's/^License: //p' "$doc/copyright" | sort -u); do
  [ "$(grep -A1 -x "License: $license" "$doc/copyright" | grep -c '^ ')" -ge 1 ] ||
    fail "copyright does not write out the license $license"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog=$(gzip -dc "$doc/changelog.gz") || fail "changelog.gz is not gzip"
[ "$(dpkg-parsechangelog -l- -SVersion <<<"$changelog")" = "$version" ] || fail "changelog does not name $version"

# The installed program runs, and keeps its settings in the user's configuration folder.
program=$stage/usr/bin/korvana
if "$program" --help | grep -q -- --version; then
  "$program" --version | grep -q '^korvana ' || fail "korvana --version"
fi
mkdir -p "$work/game/TCLS" "$work/game/Game"
touch "$work/game/TCLS/Client.exe" "$work/game/Game/ClientZips.txt"
XDG_CONFIG_HOME=$work/config "$program" game-folder "$work/game" --save >/dev/null ||
  fail "korvana game-folder --save"
[ -f "$work/config/korvana/config.ini" ] || fail "config.ini is not in the user's configuration folder"
[ ! -e "$stage/usr/bin/config.ini" ] || fail "config.ini was written beside the installed program"
# The demo folder's pictures are drawn by korvana-window, which the installed korvana finds.
XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config "$program" --demo status >/dev/null ||
  fail "korvana --demo status (korvana-window in /usr/libexec/korvana)"
[ -d "$work/data/korvana/demo" ] || fail "the demo folder was not laid out"
# Requests run in korvana-net, which the installed korvana finds in /usr/libexec/korvana.
printf '限制：0-' | iconv -f UTF-8 -t GBK > "$work/site/switch.html"  # a page of no declared charset reads as GBK
printf '[网络]\r\n下载开关=%s/switch.html\r\n' "$site" | iconv -f UTF-8 -t GBK > "$work/net.ini"
KORVANA_NET_HELPER= XDG_CONFIG_HOME=$work/config "$program" --config "$work/net.ini" switch | grep -q '资源下载：允许' ||
  fail "korvana switch (korvana-net in /usr/libexec/korvana)"

# The Debian package: its dependencies resolve here, and it installs into an empty root and
# leaves nothing behind when purged.
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/korvana_*_amd64.deb)
maintainer=$(dpkg-deb -f "$package" Maintainer)
[[ $maintainer =~ ^[^\<\>@]*[^\<\>@\ ]\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\.[^\<\>@\ ]+\>$ ]] ||
  fail "Maintainer is not \"Name <address>\": $maintainer"
[ "$(dpkg-parsechangelog -l- -SMaintainer <<<"$changelog")" = "$maintainer" ] || fail "changelog maintainer"
# libarchive, loaded on first use, is not among the programs' links: the package names it; and
# libcurl, korvana-net's link, is found by the package's scan.
depends=$(dpkg-deb -f "$package" Depends)
for library in libcurl4 libarchive13; do
  [[ ", $depends," =~ ", $library"[,\ ] ]] || fail "$package does not depend on $library"
done
# Debian's own checks: no errors; warnings are shown.
lint_status=0
lint=$(lintian --fail-on error "$package" 2>&1) || lint_status=$?
grep -v '^running with root privileges' <<<"$lint" || true
[ "$lint_status" -eq 0 ] || fail "lintian found errors in $package"
apt-get install --simulate --no-install-recommends "$package" >/dev/null || fail "dependencies of $package"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends -i "$package" >/dev/null 2>&1 || fail "dpkg -i"
"$root/usr/bin/korvana" --help >/dev/null || fail "the packaged program does not run"
dpkg --root="$root" -P korvana >/dev/null 2>&1 || fail "dpkg -P"
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg*")
[ -z "$left" ] || fail "left after removal: $left"
echo "安装检查通过"
