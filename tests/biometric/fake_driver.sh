#!/bin/sh
# Stands in for kps-biometric-driver in the tests: writes what it was given and when into
# $FAKE_DRIVER_DIR/<pid>.drive (its standard input, as read, in <pid>.input) and ends as told.
#   FAKE_DRIVER_EXIT[_<app>]     exit code (default 0)
#   FAKE_DRIVER_SECONDS[_<app>]  how long to run first (default 0)
#   FAKE_DRIVER_MODE[_<app>]     "hang" (never ends, with a child in its group), "signal"
#                                (killed by SIGKILL)
pick() {
  eval "value=\${$1_$2:-\${$1:-$3}}"
  printf '%s' "$value"
}
record="$FAKE_DRIVER_DIR/$$.drive"
app="$1"
cat > "$FAKE_DRIVER_DIR/$$.input"
{
  echo "start $(date +%s%N)"
  echo "argc $#"
  for arg in "$@"; do echo "arg $arg"; done
  env | grep '^BIOMETRIC_' | sort | sed 's/^/env /'
} > "$record.part"
mv "$record.part" "$record"
case "$(pick FAKE_DRIVER_MODE "$app" "")" in
  hang)
    sleep 600 &
    echo "child $!" >> "$record"
    wait
    ;;
  signal)
    kill -9 $$
    ;;
esac
sleep "$(pick FAKE_DRIVER_SECONDS "$app" 0)"
echo "end $(date +%s%N)" >> "$record"
exit "$(pick FAKE_DRIVER_EXIT "$app" 0)"
