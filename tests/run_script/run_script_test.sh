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
#    told so after the line that the service started;
# 6. the service's folder in the data folder and every file in it are the
#    player's alone whatever the umask; a folder or file of another user is
#    refused with one line, and so is a folder open to others by the
#    service itself;
# 7. accounts kept in the cache folder before move to the data folder once,
#    with a line, not while a service still holds them there, and by a copy
#    where the two folders lie on different file systems;
# 8. two copies on one sign-in: once the second signs out, the service
#    answers the first's token as a sign-in that ran out;
# 9. the set-up's and the build's lock: of two taking it at once, one says
#    in one line that it waits, and both go on.
set -uo pipefail
# Job control, so that the script under test gets Ctrl+C as from a terminal:
# without it a background job ignores SIGINT and cannot trap it.
set -m
# A player's usual umask: the service's files must be private all the same.
umask 022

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
    cat <&3 >"$FAKE_OUT/created"
    exec 3<&-
  fi
fi
# The second copy of a kept sign-in: takes the token up, then signs out.
if [ -n "${FAKE_SIGN_OUT:-}" ] && [ -n "$port" ]; then
  for path in "GET /v1/me" "POST /v1/session/end"; do
    exec 3<>"/dev/tcp/127.0.0.1/$port" || break
    printf '%s HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\nContent-Length: 0\r\n\r\n' \
      "$path" "$FAKE_SIGN_OUT" >&3
    head -n 1 <&3 >>"$FAKE_OUT/signed_out"
    exec 3<&-
  done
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
# The whole reply, body too, to a bearer's empty POST: <port> <token> <path>.
reply_as() {
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf "POST %s HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}" \
      "$3" "$2" >&3
    cat <&3' _ "$1" "$2" "$3" 2>/dev/null
}
# Octal permission bits of a path.
mode_of() { stat -c %a -- "$1"; }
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
  FAKE_OUT="$dir/out" FAKE_SLOW_STOP="${slow_stop:-}" FAKE_USER="${user:-newcomer}" \
    FAKE_SIGN_OUT="${sign_out:-}" DISPLAY=:0 \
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

# [SECTION] Private to the player
# case1 ran under umask 022: its folder and files are the player's alone.
private="$work/ends/data/tessaline/service"
[ "$(mode_of "$private")" = 700 ] && [ "$(mode_of "$work/ends/data/tessaline")" = 700 ] ||
  fail "the service's folder is open to others: $(ls -ld "$private" "$work/ends/data/tessaline")"
for f in accounts.json accounts.json.lock accounts.json.users service.log; do
  [ "$(mode_of "$private/$f" 2>/dev/null)" = 600 ] || fail "$f is not private: $(ls -l "$private/$f" 2>&1)"
done
# A folder left open by an older run is closed again, its files too.
chmod 755 "$private"
chmod 644 "$private/accounts.json"
rm -rf "$work/ends/out"
start_run "$work/ends"
wait_for "$work/ends/out/started" || fail "the program never started on an open folder: $(cat "$work/ends/stderr")"
[ "$(mode_of "$private")" = 700 ] && [ "$(mode_of "$private/accounts.json")" = 600 ] ||
  fail "an open folder was used as it was: $(ls -la "$private")"
echo 0 >"$work/ends/out/end"
wait "$run_pid"
# The service alone refuses a folder open to others.
open_folder="$work/open"
mkdir -p "$open_folder" && chmod 755 "$open_folder"
timeout 20 "$standin" --accounts "$open_folder/accounts.json" >"$open_folder.port" 2>"$open_folder.log"
status=$?
[ "$status" = 1 ] && [ ! -s "$open_folder.port" ] &&
  grep -qF "cannot use the accounts file $open_folder/accounts.json: the folder $open_folder is open to other users (mode 0755)" "$open_folder.log" ||
  fail "the service used a folder open to others (status $status): $(cat "$open_folder.log")"
# Another user's folder or file: only where this test may give one away.
foreign="$work/foreign"
mkdir -p "$foreign/data/tessaline/service"
if chown 65534 "$foreign/data/tessaline/service" 2>/dev/null; then
  start_run "$foreign"
  wait "$run_pid"
  status=$?
  [ "$status" != 0 ] && [ ! -e "$foreign/out/started" ] &&
    grep -qxF "run: $foreign/data/tessaline/service belongs to another user (uid 65534): the local central service keeps passwords only in files of your own; remove it, or give --quas <URL>." "$foreign/stderr" ||
    fail "a folder of another user was used: $(cat "$foreign/stdout" "$foreign/stderr")"
  chown "$(id -u)" "$foreign/data/tessaline/service"
  touch "$foreign/data/tessaline/service/accounts.json.users"
  chown 65534 "$foreign/data/tessaline/service/accounts.json.users"
  # The users file (as the lock and the address) holds nothing: one of
  # another user's cannot make the run give up, nor be used by it.
  rm -rf "$foreign/out"
  start_run "$foreign"
  wait_for "$foreign/out/started" || fail "another user's users file stopped the run: $(cat "$foreign/stdout" "$foreign/stderr")"
  echo 0 >"$foreign/out/end"
  wait "$run_pid"
  grep -qxF "run: $foreign/data/tessaline/service/accounts.json.users belonged to another user (uid 65534): removed, to be made anew as yours." "$foreign/stdout" &&
    [ "$(stat -c %u "$foreign/data/tessaline/service/accounts.json.users")" = "$(id -u)" ] ||
    fail "another user's users file was used: $(cat "$foreign/stdout" "$foreign/stderr")"
  # Their accounts file is refused.
  chown 65534 "$foreign/data/tessaline/service/accounts.json"
  rm -rf "$foreign/out"
  start_run "$foreign"
  wait "$run_pid"
  status=$?
  [ "$status" != 0 ] && [ ! -e "$foreign/out/started" ] &&
    grep -qxF "run: $foreign/data/tessaline/service/accounts.json belongs to another user (uid 65534): the local central service keeps passwords only in files of your own; remove it, or give --quas <URL>." "$foreign/stderr" ||
    fail "a file of another user in the service's folder was let be: $(cat "$foreign/stdout" "$foreign/stderr")"
else
  echo "note: cannot give a folder to another user here: the refusal of one is not tried"
fi

# [SECTION] Accounts from the cache folder move to the data folder
moving="$work/moving"
old_accounts="$moving/cache/tessaline/service/accounts.json"
mkdir -p "$(dirname "$old_accounts")"
cat >"$old_accounts" <<ACCOUNTS
{"version": 1, "next_id": 5002, "users": [
 {"name": "keeper", "salt": "$salt", "hash": "$hash", "token": "token-of-keeper", "aid": 5001, "cn": "Keeper"}]}
ACCOUNTS
touch "$old_accounts.lock" "$old_accounts.users"
# While a service from before the move holds them, they stay and it is used.
chmod 700 "$(dirname "$old_accounts")"
"$standin" --accounts "$old_accounts" >"$moving.port" 2>"$moving.log" &
old_pid=$!
old_port=$(first_line "$moving.port") || fail "the service before the move did not start: $(cat "$moving.log")"
start_run "$moving"
wait_for "$moving/out/started" || fail "the program never started beside an old service: $(cat "$moving/stderr")"
[ "$(quas_port "$moving")" = "$old_port" ] && [ -f "$old_accounts" ] &&
  grep -qF "run: a local central service started before the accounts moved still uses them in $moving/cache/tessaline/service; this run uses it there" "$moving/stdout" ||
  fail "the accounts moved under a service holding them: $(cat "$moving/stdout" "$moving/stderr")"
echo 0 >"$moving/out/end"
wait "$run_pid"
kill -TERM "$old_pid"
gone_within "$old_pid" || fail "the service before the move did not stop on TERM"
rm -rf "$moving/out"
start_run "$moving"
wait_for "$moving/out/started" || fail "the program never started after the move: $(cat "$moving/stderr")"
new_accounts="$moving/data/tessaline/service/accounts.json"
grep -qxF "run: the local central service's accounts moved from $moving/cache/tessaline/service to $moving/data/tessaline/service (moved)." "$moving/stdout" ||
  fail "no one line about the move: $(cat "$moving/stdout" "$moving/stderr")"
[ ! -e "$moving/cache/tessaline/service" ] || fail "the old folder is left: $(ls -la "$moving/cache/tessaline/service")"
echo 0 >"$moving/out/end"
wait "$run_pid"
grep -q '"keeper"' "$new_accounts" && grep -q '"newcomer"' "$new_accounts" ||
  fail "the moved accounts are not all in the data folder: $(cat "$new_accounts" 2>&1)"
rm -rf "$moving/out"
start_run "$moving"
wait_for "$moving/out/started" || fail "the program never started on moved accounts"
echo 0 >"$moving/out/end"
wait "$run_pid"
! grep -q 'moved' "$moving/stdout" || fail "the accounts were moved twice: $(cat "$moving/stdout")"
# Across file systems: a copy, then the removal, said so.
other_fs=$(mktemp -d /dev/shm/run-script-test.XXXXXX 2>/dev/null) || other_fs=
if [ -n "$other_fs" ] && [ "$(stat -c %d "$other_fs")" != "$(stat -c %d "$work")" ]; then
  across="$work/across"
  mkdir -p "$other_fs/tessaline/service"
  cp "$new_accounts" "$other_fs/tessaline/service/accounts.json"
  cache="$other_fs" start_run "$across"
  wait_for "$across/out/started" || fail "the program never started after a copy: $(cat "$across/stderr")"
  echo 0 >"$across/out/end"
  wait "$run_pid"
  grep -qxF "run: the local central service's accounts moved from $other_fs/tessaline/service to $across/data/tessaline/service (copied, then removed from $other_fs/tessaline/service, as the two folders lie on different file systems)." "$across/stdout" &&
    [ ! -e "$other_fs/tessaline/service/accounts.json" ] &&
    grep -q '"keeper"' "$across/data/tessaline/service/accounts.json" ||
    fail "the accounts were not copied across: $(cat "$across/stdout" "$across/stderr")"
  [ "$(mode_of "$across/data/tessaline/service/accounts.json")" = 600 ] || fail "the copied accounts are not private"
else
  echo "note: no second file system here: the copy across is not tried"
fi
[ -z "$other_fs" ] || rm -rf "$other_fs"

# [SECTION] Two copies on one kept sign-in
# The second takes the first's token up and signs out, as a second window
# on the same folders does on its way to another account: the first's next
# request is answered as a sign-in that ran out, which it tells its player.
copies="$work/copies"
user=walker cache="$copies/cache" data="$copies/data" start_run "$copies/first"
first_run=$run_pid
wait_for "$copies/first/out/started" || fail "the first copy never started: $(cat "$copies/first/stderr")"
token=$(sed -n 's/.*"token":"\([0-9a-zA-Z-]*\)".*/\1/p' "$copies/first/out/created" | head -n 1)
port=$(quas_port "$copies/first")
[ -n "$token" ] && [[ "$(reply_as "$port" "$token" /v1/poll)" =~ ^HTTP/1.[01]\ 200 ]] ||
  fail "the first copy's token was not taken: $(cat "$copies/first/out/created")"
user=other sign_out=$token cache="$copies/cache" data="$copies/data" start_run "$copies/second"
second_run=$run_pid
wait_for "$copies/second/out/started" || fail "the second copy never started: $(cat "$copies/second/stderr")"
[ "$(grep -c '^HTTP/1.[01] 200' "$copies/second/out/signed_out" 2>/dev/null)" = 2 ] ||
  fail "the second copy did not take the sign-in up and end it: $(cat "$copies/second/out/signed_out" 2>&1)"
answer=$(reply_as "$port" "$token" /v1/poll)
[[ "$answer" =~ ^HTTP/1.[01]\ 401 ]] && grep -q '"code": *"signed_out"' <<<"$answer" ||
  fail "the first copy's token after the second signed out: $answer"
echo 0 >"$copies/first/out/end"
echo 0 >"$copies/second/out/end"
wait "$first_run"
wait "$second_run"

# [SECTION] One set-up or build at a time
locking="$work/locking"
mkdir -p "$locking"
hold() { # <name>: takes the lock, says it has it, keeps it until <name>.end exists
  bash -c '. "$1/scripts/one_at_a_time.sh"
    one_at_a_time "$2/lock" "$3 waits for the other"
    touch "$2/$3.has"
    while [ ! -e "$2/$3.end" ]; do sleep 0.05; done
    one_at_a_time_done' _ "$here" "$locking" "$1" >"$locking/$1.out" 2>&1 &
}
hold one
one_pid=$!
wait_for "$locking/one.has" || fail "the first never took a free lock"
hold two
two_pid=$!
for _ in $(seq 300); do [ -s "$locking/two.out" ] && break; sleep 0.1; done
[ "$(cat "$locking/two.out")" = "two waits for the other" ] && [ ! -e "$locking/two.has" ] ||
  fail "the second did not wait with its one line: $(cat "$locking/two.out") $(ls "$locking")"
touch "$locking/one.end"
wait_for "$locking/two.has" || fail "the second never went on after the first let go"
touch "$locking/two.end"
wait "$one_pid" "$two_pid"
[ ! -s "$locking/one.out" ] || fail "the first, which took a free lock, said: $(cat "$locking/one.out")"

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
