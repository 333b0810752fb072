#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: initdb and pg_ctl in a folder of its own, reachable
# only over a Unix socket in that folder (no TCP port, so clusters of parallel runs never meet).
#
#   pg-cluster.sh start ROOT [OWNER_PID]   start (or join) the cluster in ROOT; always exits 0 and
#                                          leaves ROOT/unavailable with the reason where PostgreSQL
#                                          cannot be started, so the tests skip and say why
#   pg-cluster.sh stop ROOT [OWNER_PID]    leave it; the last user stops it and removes ROOT
#   pg-cluster.sh kill ROOT                stop the server at once (immediate shutdown), keep ROOT
#   pg-cluster.sh restart ROOT             start a killed server again on the same data
#
# Several users (ctest runs in one build tree) share one cluster: each is a file ROOT/users/PID
# naming the process that holds it (by default the caller's parent, ctest). Users whose process is
# gone are dropped, so a cluster left behind by a killed run is started afresh by the next one.
# Run as root, the server runs as the unprivileged user `postgres` (PostgreSQL refuses root).
# The database superuser is `pressdiag`, trusted over the socket; the port only names the socket.
set -uo pipefail

cmd=${1:-}
root=${2:-}
owner=${3:-$PPID}
port=${PRESSDIAG_PG_PORT:-54329}
[ -n "$cmd" ] && [ -n "$root" ] || { echo "usage: $0 start|stop|kill|restart ROOT [OWNER_PID]" >&2; exit 2; }

find_bin() {
  local name=$1 d
  for d in ${PRESSDIAG_PG_BINDIR:-} /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    [ -x "$d/$name" ] && { echo "$d/$name"; return 0; }
  done
  command -v "$name"
}

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

unavailable() {
  echo "$*" >"$root/unavailable"
  echo "PostgreSQL tests will be skipped: $*"
  exit 0
}

server_running() {
  [ -f "$root/data/postmaster.pid" ] && as_server "$PG_CTL" -D "$root/data" status >/dev/null 2>&1
}

prune_users() {
  local f
  for f in "$root"/users/*; do
    [ -e "$f" ] || continue
    kill -0 "${f##*/}" 2>/dev/null || rm -f "$f"
  done
}

live_users() {
  local n=0 f
  for f in "$root"/users/*; do [ -e "$f" ] && n=$((n + 1)); done
  echo "$n"
}

fresh_cluster() {
  as_server "$PG_CTL" -D "$root/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$root/data" "$root/unavailable" "$root"/.s.PGSQL.* "$root/server.log"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || unavailable "no user 'postgres' to run the server as (running as root)"
    chown postgres "$root" || unavailable "cannot hand $root to user postgres"
  fi
  as_server "$INITDB" -D "$root/data" -U pressdiag -A trust -E UTF8 --locale=C --no-sync \
      >"$root/initdb.log" 2>&1 || unavailable "initdb failed: $(tail -n 3 "$root/initdb.log" | tr '\n' ' ')"
  # A throw-away cluster: no flush to disk (only an operating-system crash could lose data), but
  # commits still reach the WAL at once, so a killed server keeps every committed transaction.
  cat >>"$root/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$root'
port = $port
fsync = off
full_page_writes = off
max_connections = 60
shared_buffers = 16MB
EOF
}

start_server() {
  # The server must not inherit the lock's descriptor, or it would hold the lock for its lifetime.
  as_server "$PG_CTL" -D "$root/data" -l "$root/server.log" -w -t 60 start >/dev/null 2>&1 9>&- \
      || unavailable "pg_ctl start failed: $(tail -n 3 "$root/server.log" 2>/dev/null | tr '\n' ' ')"
}

# Clusters of runs that were killed before their stop: every sibling pdpg-* folder whose users are
# all gone is stopped and removed (its lock taken without waiting, so a live start is left alone).
sweep_leftovers() {
  local other f alive
  for other in "$(dirname "$root")"/pdpg-*/; do
    other=${other%/}
    [ "$other" = "$root" ] || [ ! -d "$other/users" ] && continue
    (
      flock -n 9 || exit 0
      alive=0
      for f in "$other"/users/*; do
        [ -e "$f" ] && kill -0 "${f##*/}" 2>/dev/null && alive=1
      done
      [ $alive -eq 0 ] || exit 0
      as_server "$PG_CTL" -D "$other/data" -m immediate stop >/dev/null 2>&1
      rm -rf "$other"
    ) 9>"$other.lock"
  done
}

case $cmd in
  start)
    mkdir -p "$root" || { echo "cannot create $root" >&2; exit 0; }
    exec 9>"$root.lock"
    flock -w 120 9 || unavailable "timed out waiting for the cluster lock $root.lock"
    INITDB=$(find_bin initdb) || unavailable "initdb not found (package postgresql-15)"
    PG_CTL=$(find_bin pg_ctl) || unavailable "pg_ctl not found (package postgresql-15)"
    sweep_leftovers
    mkdir -p "$root/users"
    prune_users
    if [ "$(live_users)" -eq 0 ] || ! server_running; then
      fresh_cluster
      start_server
    fi
    rm -f "$root/unavailable"
    : >"$root/users/$owner"
    echo "PostgreSQL test cluster on socket folder $root, port $port"
    ;;
  stop)
    [ -d "$root" ] || exit 0
    exec 9>"$root.lock"
    flock -w 120 9 || exit 0
    PG_CTL=$(find_bin pg_ctl) || { rm -rf "$root"; exit 0; }
    rm -f "$root/users/$owner"
    prune_users
    if [ "$(live_users)" -eq 0 ]; then
      as_server "$PG_CTL" -D "$root/data" -m immediate stop >/dev/null 2>&1
      rm -rf "$root"
      # A cluster of one test program has one user; the lock of a shared one stays for the next run.
      case ${root##*/} in pdpg-k*|pdpg-p*) rm -f "$root.lock" ;; esac
    fi
    ;;
  kill)
    PG_CTL=$(find_bin pg_ctl) || exit 1
    as_server "$PG_CTL" -D "$root/data" -m immediate stop >/dev/null 2>&1
    ;;
  restart)
    PG_CTL=$(find_bin pg_ctl) || exit 1
    as_server "$PG_CTL" -D "$root/data" -l "$root/server.log" -w -t 60 start >/dev/null 2>&1
    ;;
  *)
    echo "unknown command $cmd" >&2; exit 2 ;;
esac
exit 0
