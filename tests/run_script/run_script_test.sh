#!/usr/bin/env bash
# scripts/run's start and stop of the local central service, with a stand-in
# for the program (it records its arguments and checks the service answers)
# and the real stand-in service:
#   run_script_test.sh <quas_standin program>
# 1. without --quas the service is started, announced in one line, given to
#    the program and stopped when the program ends, whatever its status;
# 2. Ctrl+C on the script stops the program and the service, also when it
#    is pressed again while the program is ending;
# 3. with --quas nothing is started and the address given goes through;
# 4. a second run uses the service the first started on the same accounts,
#    which serves until the last of them ends, also when both start at the
#    same moment; the service itself refuses a second start on its accounts
#    file, and has no development paths unless told;
# 5. an accounts file with an entry the service cannot use: the other
#    accounts are kept, the file as it was is set aside, and the player is
#    told so after the line that the service started.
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
# was given for its status unless there is none and makes the account
# $FAKE_USER there, then waits for the file "$FAKE_OUT/end" to name its exit
# status.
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
  body="{\"username\":\"$FAKE_USER\",\"password\":\"pw\"}"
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

# The status line of a request to the service on the port.
ask() { # <port> <method> <path> [JSON body]
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf "%s %s HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s" \
      "$2" "$3" "${#4}" "$4" >&3
    head -n 1 <&3' _ "$1" "$2" "$3" "${4:-}" 2>/dev/null
}
# The same with a bearer token: <port> <token> <method> <path>.
ask_as() {
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf "%s %s HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\nContent-Length: 0\r\n\r\n" \
      "$3" "$4" "$2" >&3
    head -n 1 <&3' _ "$1" "$2" "$3" "$4" 2>/dev/null
}
create() { ask "$1" POST /v1/account/create "{\"username\":\"$2\",\"password\":\"pw\"}"; }
# The port of the --quas address the program of a run was given.
quas_port() { sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$1/out/args" 2>/dev/null | head -n 1; }
# Waits up to 10 s for the first line of the file.
first_line() {
  for _ in $(seq 100); do
    if [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]; then head -n 1 "$1"; return 0; fi
    sleep 0.1
  done
  return 1
}

# The case's cache folder is its own unless $cache names one; the program
# makes the account $user (newcomer).
start_run() { # <case folder> <program's arguments...>
  local dir=$1
  shift
  mkdir -p "$dir/out"
  FAKE_OUT="$dir/out" FAKE_SLOW_STOP="${slow_stop:-}" FAKE_USER="${user:-newcomer}" DISPLAY=:0 \
    XDG_CACHE_HOME="${cache:-$dir/cache}" XDG_DATA_HOME="${data:-$dir/data}" TLN_TESSALINE="$work/program" \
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
# The development paths take no token: the player's service has none.
port=$(quas_port "$case1")
answer=$(ask "$port" POST /v1/dev/role '{"username":"newcomer","role":3}')
[[ "$answer" =~ ^HTTP/1.[01]\ 404 ]] || fail "the player's service answered a development path: $answer"
# Nor does it know the tests' built-in token.
answer=$(ask_as "$port" standin-token GET /v1/me)
[[ "$answer" =~ ^HTTP/1.[01]\ 401 ]] || fail "the player's service took the built-in token: $answer"
echo 7 >"$case1/out/end"
wait "$run_pid"
status=$?
[ "$status" = 7 ] || fail "the script ended with $status, not the program's 7"
[ -n "$pid" ] && gone_within "$pid" || fail "the service outlived the program"
grep -q '"newcomer"' "$case1/data/tessaline/service/accounts.json" 2>/dev/null ||
  fail "the account made is not kept in the data folder"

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

# [SECTION] An accounts file with an entry the service cannot use
# The service keeps the other accounts and sets the file as it was aside;
# the player is told, after the line that the service started.
damaged="$work/damaged"
accounts="$damaged/data/tessaline/service/accounts.json"
mkdir -p "$(dirname "$accounts")"
salt=00112233445566778899aabbccddeeff
hash=$(printf '%064d' 0)
cat >"$accounts" <<ACCOUNTS
{"version": 1, "next_id": 5003, "users": [
 {"name": "keeper", "salt": "$salt", "hash": "$hash", "token": "token-of-keeper", "aid": 5001, "cn": "Keeper"},
 {"name": "broken", "salt": "$salt", "hash": "no hash", "token": "token-of-broken", "aid": 5002}]}
ACCOUNTS
cp "$accounts" "$damaged/as-it-was"
start_run "$damaged"
wait_for "$damaged/out/started" || fail "the program never started on a damaged file: $(cat "$damaged/stderr")"
echo 0 >"$damaged/out/end"
wait "$run_pid"
told="run: the accounts file $accounts: 1 entry could not be used and was left out (entry 2 (\"broken\"): no usable password hash); every other account is kept. The file as it was is kept at $accounts.damaged: mend that entry there and put it back in place to have it again."
started_at=$(grep -n 'started the local central service' "$damaged/stdout" | head -n 1 | cut -d: -f1)
told_at=$(grep -nxF -- "$told" "$damaged/stdout" | head -n 1 | cut -d: -f1)
[ -n "$told_at" ] && [ -n "$started_at" ] && [ "$told_at" -gt "$started_at" ] ||
  fail "the player was not told of the entry set aside, after the service's start: $(cat "$damaged/stdout")"
cmp -s "$accounts.damaged" "$damaged/as-it-was" ||
  fail "the file as it was is not at $accounts.damaged"
grep -q '"keeper"' "$accounts" && grep -q '"newcomer"' "$accounts" && ! grep -q '"broken"' "$accounts" ||
  fail "the accounts file does not hold the usable accounts alone: $(cat "$accounts")"
! grep -q 'could not be used' "$case1/stdout" "$case1/stderr" ||
  fail "a run on a sound accounts file told of entries left out"

# [SECTION] A second run while the first is running
# alice through the first run, bob through the second, a change through
# each, the first ended while the second still plays: one service holds all.
shared="$work/shared"
user=alice cache="$shared/cache" data="$shared/data" start_run "$shared/first"
first_run=$run_pid
wait_for "$shared/first/out/started" || fail "the first program never started: $(cat "$shared/first/stderr")"
user=bob cache="$shared/cache" data="$shared/data" start_run "$shared/second"
second_run=$run_pid
wait_for "$shared/second/out/started" || fail "the second program never started: $(cat "$shared/second/stderr")"
pid=$(service_pid "$shared/first/stdout")
port=$(quas_port "$shared/first")
[ -n "$port" ] && [ "$(quas_port "$shared/second")" = "$port" ] ||
  fail "the second run did not use the running service ($port): $(cat "$shared/second/out/args")"
grep -q "using the local central service already running on http://127.0.0.1:$port " "$shared/second/stdout" &&
  ! grep -q 'started the local central service' "$shared/second/stdout" ||
  fail "the second run did not say it used the running service: $(cat "$shared/second/stdout")"
for who in alice bob; do
  grep -q '^HTTP/1.[01] 200' "$shared/$([ $who = alice ] && echo first || echo second)/out/created" 2>/dev/null ||
    fail "$who's account was not made"
done
[[ "$(create "$port" carol)" =~ ^HTTP/1.[01]\ 200 ]] || fail "carol's account was not made"
echo 0 >"$shared/first/out/end"
wait "$first_run"
# The second program still plays: its service stays.
sleep 1
[ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || fail "the service stopped under the second run's program"
[[ "$(create "$port" dave)" =~ ^HTTP/1.[01]\ 200 ]] || fail "the service did not answer after the first run ended"
echo 0 >"$shared/second/out/end"
wait "$second_run"
[ -n "$pid" ] && gone_within "$pid" || fail "the service outlived the last program"
for who in alice bob carol dave; do
  grep -q "\"$who\"" "$shared/data/tessaline/service/accounts.json" 2>/dev/null ||
    fail "$who's account is not in the accounts file"
done
[ ! -e "$shared/data/tessaline/service/accounts.json.address" ] || fail "the stopped service left its address"

# [SECTION] Two runs started at the same moment, three times
for round in 1 2 3; do
  dir="$work/together-$round"
  user=first cache="$dir/cache" data="$dir/data" start_run "$dir/a"
  run_a=$run_pid
  user=second cache="$dir/cache" data="$dir/data" start_run "$dir/b"
  run_b=$run_pid
  wait_for "$dir/a/out/started" && wait_for "$dir/b/out/started" ||
    fail "round $round: a program never started: $(cat "$dir/a/stderr" "$dir/b/stderr")"
  port=$(quas_port "$dir/a")
  [ -n "$port" ] && [ "$(quas_port "$dir/b")" = "$port" ] ||
    fail "round $round: the two programs were given different services"
  [ "$(cat "$dir/a/stdout" "$dir/b/stdout" | grep -c 'started the local central service')" = 1 ] &&
    [ "$(cat "$dir/a/stdout" "$dir/b/stdout" | grep -c 'using the local central service already running')" = 1 ] ||
    fail "round $round: not one service started and one used: $(cat "$dir/a/stdout" "$dir/b/stdout")"
  for side in a b; do
    grep -q '^HTTP/1.[01] 200' "$dir/$side/out/status" 2>/dev/null &&
      grep -q '^HTTP/1.[01] 200' "$dir/$side/out/created" 2>/dev/null ||
      fail "round $round: program $side could not use its service"
  done
  pid=$(service_pid "$dir/a/stdout")
  [ -n "$pid" ] || pid=$(service_pid "$dir/b/stdout")
  log="$dir/data/tessaline/service/service.log"
  grep -q "serving on http://127.0.0.1:$port " "$log" 2>/dev/null && ! grep -q 'another local service' "$log" ||
    fail "round $round: service.log is not the log of the service in use: $(cat "$log" 2>&1)"
  leftovers=$(find "$dir/data/tessaline/service" -name '.port.*' -o -name '.service.log.*')
  [ -z "$leftovers" ] || fail "round $round: files of a run are left: $leftovers"
  echo 0 >"$dir/a/out/end"
  echo 0 >"$dir/b/out/end"
  wait "$run_a"
  wait "$run_b"
  [ -n "$pid" ] && gone_within "$pid" || fail "round $round: the service outlived both programs"
  for who in first second; do
    grep -q "\"$who\"" "$dir/data/tessaline/service/accounts.json" 2>/dev/null ||
      fail "round $round: the $who account is not in the accounts file"
  done
done

# [SECTION] The service alone: one per accounts file, development paths on request
alone="$work/alone"
mkdir -p -m 700 "$alone"
"$standin" --accounts "$alone/accounts.json" >"$alone/port" 2>"$alone/log" &
first=$!
port=$(first_line "$alone/port") || fail "the service did not start: $(cat "$alone/log")"
[ "$(head -n 1 "$alone/accounts.json.address" 2>/dev/null)" = "http://127.0.0.1:$port" ] ||
  fail "the service's address is not beside its accounts file"
timeout 20 "$standin" --accounts "$alone/accounts.json" >"$alone/port2" 2>"$alone/log2"
status=$?
[ "$status" = 3 ] && [ ! -s "$alone/port2" ] &&
  grep -q "another local service is using the accounts file $alone/accounts.json" "$alone/log2" ||
  fail "a second service on the accounts file ended with $status: $(cat "$alone/log2")"
[ "$(head -n 1 "$alone/accounts.json.address" 2>/dev/null)" = "http://127.0.0.1:$port" ] ||
  fail "the refused service changed the first's address"
[[ "$(create "$port" erin)" =~ ^HTTP/1.[01]\ 200 ]] || fail "the first service stopped answering"
[[ "$(ask "$port" POST /v1/dev/settings '{}')" =~ ^HTTP/1.[01]\ 404 ]] ||
  fail "a service without --dev-routes answered /v1/dev/settings"
kill -TERM "$first"
gone_within "$first" || fail "the service did not stop on TERM"
[ ! -e "$alone/accounts.json.address" ] || fail "the stopped service left its address"
"$standin" --dev-routes --accounts "$alone/accounts.json" >"$alone/port3" 2>"$alone/log3" &
again=$!
port=$(first_line "$alone/port3") || fail "no service started after the first stopped: $(cat "$alone/log3")"
answer=$(ask "$port" POST /v1/dev/role '{"username":"erin","role":2}')
[[ "$answer" =~ ^HTTP/1.[01]\ 200 ]] || fail "--dev-routes: /v1/dev/role answered $answer"
answer=$(ask_as "$port" standin-token GET /v1/me)
[[ "$answer" =~ ^HTTP/1.[01]\ 200 ]] || fail "--dev-routes: the built-in token answered $answer"
kill -TERM "$again"
gone_within "$again" || fail "the second service did not stop on TERM"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "scripts/run: all cases passed"
