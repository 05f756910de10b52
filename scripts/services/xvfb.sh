# Sourced by scripts/test: a private X display for the tests that open real windows.
# Exports DISPLAY and KPS_TEST_DISPLAY.
xvfb_number_file="$KPS_RUN_DIR/xvfb.display"
# The number is asked for outright, from a range of its own: servers that pick the first free
# number themselves at the same moment can take one number, and the loser's exit can take the
# winner's socket with it. A number already held makes Xvfb end at once; the next is tried.
xvfb_start() {
  Xvfb ":$((5000 + RANDOM % 4000))" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
    3>"$xvfb_number_file" >"$KPS_RUN_DIR/xvfb.log" 2>&1 &
  xvfb_pid=$!
}
xvfb_start
cleanups+=('kill $xvfb_pid')
# Until Xvfb names its display or ends; the bound (the tests' start-up bound) only ends a hang.
xvfb_deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$xvfb_deadline" ]; do
  [ -s "$xvfb_number_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || xvfb_start
  sleep 0.1
done
if [ ! -s "$xvfb_number_file" ]; then
  echo "xvfb.sh: Xvfb did not start; its log:" >&2
  cat "$KPS_RUN_DIR/xvfb.log" >&2
  exit 1
fi
KPS_TEST_DISPLAY=":$(tr -d '[:space:]' <"$xvfb_number_file")"
export KPS_TEST_DISPLAY DISPLAY="$KPS_TEST_DISPLAY"
