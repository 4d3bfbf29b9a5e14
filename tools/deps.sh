#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purpose (build, run or test).
# Sourced by run.sh and test.sh; as root it installs, otherwise it prints the command and stops.
korvana_packages_build="cmake ninja-build g++ ccache pkg-config libsdl2-dev libcairo2-dev libpango1.0-dev
  libcurl4-openssl-dev libarchive-dev zlib1g-dev libstb-dev libssl-dev libpcre2-dev
  libgtest-dev libgmock-dev fonts-wqy-microhei ca-certificates libx11-dev libxext-dev libyaml-cpp-dev"
korvana_packages_run="zenity"
korvana_packages_test="xvfb xdotool openbox x11-utils imagemagick osslsigncode openssl libarchive-tools zip 7zip
  zstd shim-signed python3 python3-yaml gdb desktop-file-utils appstream lintian bash-completion man-db groff-base dpkg-dev file clang libclang-rt-14-dev lld
  wine"

korvana_install_missing() {
  local wanted="$korvana_packages_build" purpose missing=() p
  for purpose in "$@"; do
    case "$purpose" in
      run) wanted="$wanted $korvana_packages_run" ;;
      test) wanted="$wanted $korvana_packages_test" ;;
    esac
  done
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "缺少软件包，请先运行：" >&2
    echo "sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "安装缺少的软件包：${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || { echo "apt-get update 失败" >&2; exit 1; }
  apt-get install -y -qq --no-install-recommends "${missing[@]}" || { echo "安装软件包失败" >&2; exit 1; }
}
