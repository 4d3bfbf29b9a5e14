#!/usr/bin/env bash
# Package download speed, CPU and memory, side by side with curl -o (one connection) and
# aria2c -x5 -s5 -k1M (five connections, 1 MiB pieces), in one run:
#   1. a 256 MiB file from nginx on 127.0.0.1, unthrottled;
#   2. a 256 MiB signed installer from nginx, downloaded and its signature judged as `korvana
#      download` judges it (the peak memory against the goal of 64 MiB whatever the size);
#   3. a 64 MiB file from throttled_server.py, which limits each connection to 4 MiB/s with no
#      burst, against the ideal time size / (4 MiB/s x 5 connections). (nginx's limit_rate is not
#      used: it restarts its budget, with a second's worth up front, at every request, so 1 MiB
#      range requests pass it unthrottled.)
# Every round runs each tool once, in a rotating order, after a sync; the figures are medians
# over the rounds, and the ratios medians of the ratios within each round.
# Usage: bench/download_bench.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs_big=${RUNS_BIG:-7}
runs_limited=${RUNS_LIMITED:-3}
rate=$((4 << 20))
connections=5

missing=()
for tool in nginx:nginx aria2c:aria2 /usr/bin/time:time curl:curl osslsigncode:osslsigncode; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
flock /tmp/korvana-build.lock cmake --build "$build" --target download_bench >/dev/null
driver="$build/bench/download_bench"
# The driver stands in bench/, away from the network helper its requests run in.
KORVANA_NET_HELPER=$(realpath "$build/src/app/korvana-net")
export KORVANA_NET_HELPER

work=$(mktemp -d /tmp/korvana-bench.XXXXXX)
chmod 755 "$work"
port=$((20000 + RANDOM % 20000))
limiter_pid=
cleanup() {
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  [ -n "$limiter_pid" ] && kill "$limiter_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/out"
head -c $((256 << 20)) /dev/urandom > "$work/www/big.bin"
head -c $((64 << 20)) /dev/urandom > "$work/www/mid.bin"
# A PE program with 256 MiB of data behind its one section, signed by a self-signed publisher.
python3 - "$work/plain.exe" <<'PY'
import os, struct, sys
pe = bytearray(0x400)
pe[0:2] = b"MZ"
struct.pack_into("<I", pe, 0x3C, 0x40)
pe[0x40:0x44] = b"PE\0\0"
struct.pack_into("<HHIIIHH", pe, 0x44, 0x14C, 1, 0, 0, 0, 0xE0, 0x0102)
opt = 0x58
struct.pack_into("<HBBIIIIII", pe, opt, 0x10B, 0, 0, 0x200, 0, 0, 0x1000, 0x1000, 0)
struct.pack_into("<III", pe, opt + 28, 0x400000, 0x1000, 0x200)
struct.pack_into("<HHHHHH", pe, opt + 40, 4, 0, 0, 0, 4, 0)
struct.pack_into("<III", pe, opt + 56, 0x2000, 0x200, 0)
struct.pack_into("<HH", pe, opt + 68, 2, 0)
struct.pack_into("<IIIIII", pe, opt + 72, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
section = opt + 0xE0
pe[section:section + 5] = b".text"
struct.pack_into("<IIII", pe, section + 8, 0x200, 0x1000, 0x200, 0x200)
struct.pack_into("<I", pe, section + 36, 0x60000020)
pe[0x200] = 0xC3
with open(sys.argv[1], "wb") as f:
    f.write(pe)
    for _ in range(256):
        f.write(os.urandom(1 << 20))
PY
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/publisher.key" -out "$work/publisher.pem" -days 30 \
  -subj /CN=Bench -addext extendedKeyUsage=codeSigning 2>/dev/null
osslsigncode sign -certs "$work/publisher.pem" -key "$work/publisher.key" -h sha256 -in "$work/plain.exe" \
  -out "$work/www/installer.exe" >/dev/null
rm "$work/plain.exe"
chmod -R a+rX "$work/www"
cat > "$work/nginx.conf" <<CONF
daemon on;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 10000;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work"
python3 bench/throttled_server.py "$work/www" $((port + 1)) $rate 2>/dev/null &
limiter_pid=$!
sleep 0.5

# One run: prints "wall cpu peak_kib", cpu being user + system seconds.
measure() {
  rm -f "$work/out/file"
  sync
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/run.err" || {
    echo "run failed: $*" >&2; cat "$work/run.err" >&2; exit 1; }
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$work/time.txt"
}
run_tool() {
  local tool=$1 url=$2
  case $tool in
    korvana) measure "$driver" "$url" "$work/out/file" ;;
    korvana-verify) measure "$driver" "$url" "$work/out/file" "$work/publisher.pem" ;;
    aria2c) measure aria2c -q -x5 -s5 -k1M --allow-overwrite=true --auto-file-renaming=false \
                 -d "$work/out" -o file "$url" ;;
    curl) measure curl -s -o "$work/out/file" "$url" ;;
  esac
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# column N of a tool's rounds
figure() { awk -v c="$2" '{print $c}' "$work/$1.txt" | median; }
# median over the rounds of tool a's column N divided by tool b's
ratio() {
  paste -d' ' "$work/$1.txt" "$work/$2.txt" | awk -v c="$3" '{n = NF / 2; printf "%.2f\n", $c / $(c + n)}' | median
}

compare() {
  local title=$1 url=$2 runs=$3 size=$4 tools=$5
  local -a order
  read -ra order <<<"$tools"
  for tool in "${order[@]}"; do : >"$work/$tool.txt"; done
  for ((i = 0; i < runs; i++)); do
    for ((j = 0; j < ${#order[@]}; j++)); do
      tool=${order[(i + j) % ${#order[@]}]}
      run_tool "$tool" "$url" >>"$work/$tool.txt"
      [ "$(stat -c %s "$work/out/file")" = "$size" ] || { echo "$tool: wrong size" >&2; exit 1; }
    done
  done
  echo "== $title (median of $runs rounds)"
  printf "%-8s %9s %9s %15s\n" tool "wall (s)" "CPU (s)" "peak RSS (KiB)"
  for tool in "${order[@]}"; do
    printf "%-8s %9s %9s %15s\n" "$tool" "$(figure "$tool" 1)" "$(figure "$tool" 2)" "$(figure "$tool" 3)"
  done
}

compare "256 MiB from nginx, unthrottled" "http://127.0.0.1:$port/big.bin" "$runs_big" $((256 << 20)) \
  "korvana curl aria2c"
for reference in curl aria2c; do
  printf "korvana / %-7s wall %s  CPU %s  peak RSS %s\n" "$reference" "$(ratio korvana "$reference" 1)" \
    "$(ratio korvana "$reference" 2)" "$(ratio korvana "$reference" 3)"
done
echo

signed_size=$(stat -c %s "$work/www/installer.exe")
compare "256 MiB signed installer from nginx: download, then its signature judged" \
  "http://127.0.0.1:$port/installer.exe" "$runs_limited" "$signed_size" "korvana-verify korvana"
printf "korvana-verify peak RSS: %s MiB (goal: at most 64 MiB)\n" \
  "$(awk -v k="$(figure korvana-verify 3)" 'BEGIN {printf "%.1f", k / 1024}')"
echo

ideal=$(awk -v s=$((64 << 20)) -v r=$rate -v c=$connections 'BEGIN {printf "%.2f", s / (r * c)}')
compare "64 MiB at 4 MiB/s per connection (throttled_server.py)" "http://127.0.0.1:$((port + 1))/mid.bin" \
  "$runs_limited" $((64 << 20)) "korvana aria2c"
echo "ideal (64 MiB / ($connections x 4 MiB/s)): $ideal s"
for tool in korvana aria2c; do
  printf "%-8s / ideal: %s\n" "$tool" "$(awk -v t="$(figure "$tool" 1)" -v i="$ideal" 'BEGIN {printf "%.3f", t / i}')"
done
