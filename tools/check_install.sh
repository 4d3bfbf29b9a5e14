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
desktop-file-validate "$share/applications/org.korvana.Korvana.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/org.korvana.Korvana.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate"
warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$share/man/man1/korvana.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l: $warnings"
for size in 16 24 32 48 64 128 256; do
  file -b "$share/icons/hicolor/${size}x$size/apps/org.korvana.Korvana.png" |
    grep -q "^PNG image data, $size x $size," || fail "icon $size"
done
bash -n "$share/bash-completion/completions/korvana" || fail "bash completion"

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

# The Debian package: its dependencies resolve here, and it installs into an empty root and
# leaves nothing behind when purged.
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/korvana_*_amd64.deb)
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
