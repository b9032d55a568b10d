#!/usr/bin/env bash
# scripts/run's start and stop of the local central service, with a stand-in
# for the program (it records its arguments and checks the service answers)
# and the real stand-in service:
#   run_script_test.sh <quas_standin program>
# 1. without --quas the service is started, announced in one line, given to
#    the program and stopped when the program ends, whatever its status;
# 2. Ctrl+C on the script stops the program and the service, also when it
#    is pressed again while the program is ending;
# 3. with --quas nothing is started and the address given goes through.
set -uo pipefail
# Job control, so that the script under test gets Ctrl+C as from a terminal:
# without it a background job ignores SIGINT and cannot trap it.
set -m

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
standin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The program: writes its arguments, one a line, then asks the service it
# was given for its status unless there is none, then waits for the file
# "$work/end" to name its exit status.
cat >"$work/program" <<'PROGRAM'
#!/usr/bin/env bash
printf '%s\n' "$@" >"$FAKE_OUT/args"
echo $$ >"$FAKE_OUT/pid"
# A program that takes a while to end when asked, as the game does.
if [ -n "${FAKE_SLOW_STOP:-}" ]; then trap 'sleep 1; exit 143' TERM; fi
quas=
while [ $# -gt 0 ]; do
  if [ "$1" = "--quas" ]; then quas=$2; fi
  shift
done
port=${quas##*:}
if [ -n "$port" ] && exec 3<>"/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
  printf 'GET /v1/status HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  head -n 1 <&3 >"$FAKE_OUT/status"
  exec 3<&-
  body='{"username":"newcomer","password":"pw"}'
  if exec 3<>"/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
    printf 'POST /v1/account/create HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s' \
      "${#body}" "$body" >&3
    head -n 1 <&3 >"$FAKE_OUT/created"
    exec 3<&-
  fi
fi
touch "$FAKE_OUT/started"
for _ in $(seq 600); do
  if [ -f "$FAKE_OUT/end" ]; then exit "$(cat "$FAKE_OUT/end")"; fi
  sleep 0.1
done
exit 99
PROGRAM
chmod +x "$work/program"

# Waits up to 30 s for the file to exist.
wait_for() {
  for _ in $(seq 300); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}
# The stand-in's pid from the script's announcement.
service_pid() { sed -n 's/.*(pid \([0-9]*\),.*/\1/p' "$1" | head -n 1; }
gone_within() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

start_run() { # <case folder> <program's arguments...>
  local dir=$1
  shift
  mkdir -p "$dir/out"
  FAKE_OUT="$dir/out" FAKE_SLOW_STOP="${slow_stop:-}" DISPLAY=:0 XDG_CACHE_HOME="$dir/cache" TLN_TESSALINE="$work/program" \
    TLN_STANDIN="$standin" TLN_MAKE_FIXTURE=/bin/true \
    bash "$here/scripts/run" "$@" >"$dir/stdout" 2>"$dir/stderr" &
  run_pid=$!
}

# [SECTION] The service lives as long as the program
case1="$work/ends"
start_run "$case1" --size 800x600
wait_for "$case1/out/started" || fail "the program never started: $(cat "$case1/stderr")"
pid=$(service_pid "$case1/stdout")
[ "$(grep -c 'started the local central service on http://127.0.0.1:' "$case1/stdout")" = 1 ] ||
  fail "no one line about the service: $(cat "$case1/stdout")"
[ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || fail "the service is not running while the program is"
grep -q '^HTTP/1.[01] 200' "$case1/out/status" 2>/dev/null ||
  fail "the program's --quas address did not answer"
grep -qx -- '--size' "$case1/out/args" || fail "the program's own options were lost"
echo 7 >"$case1/out/end"
wait "$run_pid"
status=$?
[ "$status" = 7 ] || fail "the script ended with $status, not the program's 7"
[ -n "$pid" ] && gone_within "$pid" || fail "the service outlived the program"
grep -q '"newcomer"' "$case1/cache/tessaline/service/accounts.json" 2>/dev/null ||
  fail "the account made is not kept in the cache folder"

# [SECTION] Ctrl+C
case2="$work/interrupted"
start_run "$case2"
wait_for "$case2/out/started" || fail "the program never started: $(cat "$case2/stderr")"
pid=$(service_pid "$case2/stdout")
program=$(cat "$case2/out/pid")
kill -INT "$run_pid"
wait "$run_pid"
status=$?
[ "$status" = 130 ] || fail "the interrupted script ended with $status"
[ -n "$pid" ] && gone_within "$pid" || fail "the service outlived Ctrl+C"
[ -z "$program" ] || gone_within "$program" || fail "the program outlived Ctrl+C"

# [SECTION] Ctrl+C twice, the second while the program is still ending
case4="$work/interrupted-twice"
slow_stop=1 start_run "$case4"
wait_for "$case4/out/started" || fail "the program never started: $(cat "$case4/stderr")"
pid=$(service_pid "$case4/stdout")
program=$(cat "$case4/out/pid")
kill -INT "$run_pid"
sleep 0.3
kill -INT "$run_pid"
wait "$run_pid"
status=$?
[ "$status" = 130 ] || fail "the script interrupted twice ended with $status"
[ -n "$pid" ] && gone_within "$pid" || fail "the service outlived a second Ctrl+C"
[ -z "$program" ] || gone_within "$program" || fail "the program outlived a second Ctrl+C"

# [SECTION] Another service
case3="$work/given"
start_run "$case3" --quas http://127.0.0.1:1
wait_for "$case3/out/started" || fail "the program never started: $(cat "$case3/stderr")"
echo 0 >"$case3/out/end"
wait "$run_pid"
! grep -q 'local central service' "$case3/stdout" || fail "a service was started beside --quas"
[ "$(grep -c -- '--quas' "$case3/out/args")" = 1 ] && grep -qx 'http://127.0.0.1:1' "$case3/out/args" ||
  fail "the given --quas did not reach the program alone"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "scripts/run: all cases passed"
