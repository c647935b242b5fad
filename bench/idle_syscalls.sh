#!/bin/bash
# System calls of an idle window per minute, all threads (strace -c -f):
# the port follower's share is what differs between builds, since nothing
# else runs while the window waits.
#
#   bench/idle_syscalls.sh [SECONDS] PROGRAM [ARGS ...]
#   bench/idle_syscalls.sh 30 build/bin/tarvexconfig --port sim
set -eu
seconds=30
if [[ ${1:-} =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
program=$1; shift
command -v strace >/dev/null || { echo "idle_syscalls: needs strace (apt-get install strace)" >&2; exit 1; }
out=$(mktemp)
QT_QPA_PLATFORM=offscreen "$program" "$@" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$out"' EXIT
sleep 4  # past start-up
timeout -s INT "$seconds" strace -c -f -p "$pid" -o "$out" >/dev/null 2>&1 || true
calls=$(awk '$NF == "total" { print $4 }' "$out")
echo "$program $*: $calls system calls in ${seconds} s, $((calls * 60 / seconds)) per minute"
sort -k4 -n -r "$out" | awk 'NR <= 6 && $NF != "total" && $NF != "syscall" { print "  " $NF ": " $4 }'
