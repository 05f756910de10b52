# Sourced by scripts/test: a throwaway MariaDB server for the database tests, with its own
# data folder under $KPS_RUN_DIR, on 127.0.0.1 and a free port. Exports:
#   KPS_TEST_DB_HOST, KPS_TEST_DB_PORT       where the server listens
#   KPS_TEST_DB_USER, KPS_TEST_DB_PASSWORD   an account that may create databases
#   KPS_TEST_DB_SOCKET                       the server's socket (for the mariadb client)
#   KPS_TEST_KHANZA_SCHEMA                   the hospital system's table definitions
kps_db_dir="$KPS_RUN_DIR/mariadb"
mkdir -p "$kps_db_dir"
# The data folder lives in memory where it can: every test creates and drops a database, and
# the server's DDL log syncs each table definition to disk.
kps_db_data="$kps_db_dir/data"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  kps_db_data=$(mktemp -d /dev/shm/kps-mariadb.XXXXXX)
  cleanups+=("rm -rf '$kps_db_data'")
fi

# The hospital system's table definitions, as the hospital's database has them.
kps_db_schema="$root/db/khanza/schema.sql"
if [ ! -f "$kps_db_schema" ]; then
  echo "mariadb.sh: $kps_db_schema is missing from the repository" >&2
  return 1
fi

# --force: the machine's own host name need not resolve (the server skips name look-ups too).
if ! mariadb-install-db --no-defaults --user=root --datadir="$kps_db_data" --skip-test-db \
  --force --auth-root-authentication-method=socket >"$kps_db_dir/install.log" 2>&1; then
  echo "mariadb.sh: mariadb-install-db failed:" >&2
  cat "$kps_db_dir/install.log" >&2
  return 1
fi

# A free port: probe a random one, start, and try another if the server could not bind it.
kps_db_pid=""
for _ in 1 2 3 4 5 6 7 8; do
  kps_db_port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$kps_db_port") 2>/dev/null && continue
  mariadbd --no-defaults --user=root --datadir="$kps_db_data" --socket="$kps_db_dir/sock" \
    --pid-file="$kps_db_dir/pid" --port="$kps_db_port" --bind-address=127.0.0.1 \
    --skip-name-resolve --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 \
    --innodb-doublewrite=0 \
    --max-connections=500 --log-error="$kps_db_dir/error.log" 2>"$kps_db_dir/stderr.log" &
  kps_db_pid=$!
  # Until the server answers or ends; the bound (the tests' start-up bound) only ends a hang.
  kps_db_deadline=$((SECONDS + 180))
  while kill -0 "$kps_db_pid" 2>/dev/null && [ "$SECONDS" -lt "$kps_db_deadline" ]; do
    mariadb --no-defaults -S "$kps_db_dir/sock" -uroot -e 'select 1' >/dev/null 2>&1 && break 2
    sleep 0.1
  done
  echo "mariadb.sh: no server on port $kps_db_port, trying another" >&2
  kill "$kps_db_pid" 2>/dev/null || true
  wait "$kps_db_pid" 2>/dev/null || true
  kps_db_pid=""
done
if [ -z "$kps_db_pid" ]; then
  echo "mariadb.sh: the test server did not start (see $kps_db_dir/error.log)" >&2
  return 1
fi
cleanups+=("kill $kps_db_pid; wait $kps_db_pid 2>/dev/null")

mariadb --no-defaults -S "$kps_db_dir/sock" -uroot -e \
  "CREATE USER 'kps'@'127.0.0.1' IDENTIFIED BY 'kps-test'; GRANT ALL ON *.* TO 'kps'@'127.0.0.1' WITH GRANT OPTION;"

export KPS_TEST_DB_HOST=127.0.0.1
export KPS_TEST_DB_PORT=$kps_db_port
export KPS_TEST_DB_USER=kps
export KPS_TEST_DB_PASSWORD=kps-test
export KPS_TEST_DB_SOCKET="$kps_db_dir/sock"
export KPS_TEST_KHANZA_SCHEMA="$kps_db_schema"
