# Sourced by scripts/setup, scripts/run and scripts/test: work that two of
# them must not do at once (the set-up's downloads and trees, a build in one
# build folder) is taken one at a time with an exclusive flock.
#
#   one_at_a_time <lock file> <line>
# Takes the lock and sets one_at_a_time_fd to its descriptor. When another
# process holds it, prints the line (one line, saying what this one waits
# for) and waits until it is free.
#   one_at_a_time_done
# Lets it go, so that a program started afterwards does not hold it.

one_at_a_time_fd=
one_at_a_time() {
  local lock=$1 line=$2
  mkdir -p "$(dirname "$lock")"
  exec {one_at_a_time_fd}>>"$lock"
  if ! flock -n "$one_at_a_time_fd"; then
    printf '%s\n' "$line"
    flock "$one_at_a_time_fd"
  fi
}

one_at_a_time_done() {
  if [ -n "$one_at_a_time_fd" ]; then
    flock -u "$one_at_a_time_fd"
    exec {one_at_a_time_fd}>&-
    one_at_a_time_fd=
  fi
}
