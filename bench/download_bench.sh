#!/usr/bin/env bash
# Package download speed and memory, side by side with aria2c (five connections, 1 MiB pieces) and
# curl (one connection), all from nginx on 127.0.0.1:
#   1. a 256 MiB file, unthrottled
#   2. a 64 MiB file with nginx limiting each connection to 4 MB/s
#   3. the same 64 MiB file from a server of ours that limits each connection (rather than each
#      request, as nginx does) to 4 MiB/s: nginx restarts its budget, with a burst of one
#      second's worth, at every request, so 1 MiB range requests pass its limit unthrottled
# Prints the median wall time and peak memory (RSS) of each tool over several runs.
# Usage: bench/download_bench.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs_big=${RUNS_BIG:-5}
runs_limited=${RUNS_LIMITED:-3}

missing=()
for tool in nginx:nginx aria2c:aria2 /usr/bin/time:time curl:curl; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
flock /tmp/korvana-build.lock cmake --build "$build" --target download_bench >/dev/null
driver="$build/bench/download_bench"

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

mkdir -p "$work/www/limited" "$work/out"
head -c $((256 << 20)) /dev/urandom > "$work/www/big.bin"
head -c $((64 << 20)) /dev/urandom > "$work/www/limited/mid.bin"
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
    location /limited/ { limit_rate 4m; }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work"
python3 bench/throttled_server.py "$work/www/limited" $((port + 1)) $((4 << 20)) 2>/dev/null &
limiter_pid=$!
sleep 0.5

# One run: prints "seconds peak_kib".
measure() {
  rm -f "$work/out/file"
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/run.err" || {
    echo "run failed: $*" >&2; cat "$work/run.err" >&2; exit 1; }
  cat "$work/time.txt"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

compare() {
  local title=$1 url=$2 runs=$3 size=$4 tools=${5:-korvana aria2c curl}
  declare -A times mems
  local tool
  for ((i = 0; i < runs; i++)); do
    for tool in $tools; do
      case $tool in
        korvana) result=$(measure "$driver" "$url" "$work/out/file") ;;
        aria2c) result=$(measure aria2c -q -x5 -s5 -k1M --allow-overwrite=true --auto-file-renaming=false \
                          -d "$work/out" -o file "$url") ;;
        curl) result=$(measure curl -s -o "$work/out/file" "$url") ;;
      esac
      [ "$(stat -c %s "$work/out/file")" = "$size" ] || { echo "$tool: wrong size" >&2; exit 1; }
      times[$tool]+="${result%% *} "
      mems[$tool]+="${result##* } "
    done
  done
  echo "== $title (median of $runs runs)"
  printf "%-8s %10s %14s\n" tool "wall (s)" "peak RSS (KiB)"
  for tool in $tools; do
    printf "%-8s %10s %14s\n" "$tool" "$(tr ' ' '\n' <<<"${times[$tool]}" | grep . | median)" \
      "$(tr ' ' '\n' <<<"${mems[$tool]}" | grep . | median)"
  done
}

compare "256 MiB, unthrottled" "http://127.0.0.1:$port/big.bin" "$runs_big" $((256 << 20))
compare "64 MiB, nginx limit_rate 4m" "http://127.0.0.1:$port/limited/mid.bin" "$runs_limited" $((64 << 20)) \
  "korvana aria2c"
compare "64 MiB, 4 MiB/s per connection" "http://127.0.0.1:$((port + 1))/mid.bin" "$runs_limited" $((64 << 20)) \
  "korvana aria2c"
