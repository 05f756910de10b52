#!/usr/bin/env bash
# screenshot.sh <kiosk> <kps-x11-close> <screenshot.png>
# Starts the kiosk on the test display, finds its window by title, checks the window's size
# settings, waits until the page has painted, takes a screenshot of the screen, closes the
# window as a window manager would and expects the kiosk to end with exit code 0.
set -euo pipefail
kiosk=$1
closer=$2
shot=$3
: "${KPS_TEST_DISPLAY:?KPS_TEST_DISPLAY is not set: scripts/test starts Xvfb (scripts/services/xvfb.sh)}"
export DISPLAY=$KPS_TEST_DISPLAY
title='KEROVANA PASIEN SULVAKI'

fail() {
  echo "screenshot.sh: $*" >&2
  echo "--- kiosk stdout:" >&2
  cat "$work/out" >&2 || true
  echo "--- kiosk stderr:" >&2
  cat "$work/err" >&2 || true
  exit 1
}

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$(dirname "$shot")"

XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache NO_AT_BRIDGE=1 "$kiosk" >"$work/out" 2>"$work/err" &
pid=$!

# Each wait ends when what it waits for is there; the bound (as the C++ tests' start-up bound)
# only ends a hang.
limit=180

win=
deadline=$((SECONDS + limit))
while [ -z "$win" ] && [ "$SECONDS" -lt "$deadline" ]; do
  win=$(xdotool search --all --pid "$pid" --name "^$title\$" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the kiosk ended before showing its window"
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled '$title' within $limit s"

# GTK and the window manager set the window's properties in several steps after it appears.
placed() {
  props=$(xprop -id "$win")
  geometry=$(xwininfo -id "$win")
  grep -q 'program specified minimum size: 1024 by 768' <<<"$props" &&
    grep -q '_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ' <<<"$props" &&
    grep -q 'WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW' <<<"$props" &&
    grep -q 'Icon (32 x 32):' <<<"$props" &&
    grep -q 'Width: 1280' <<<"$geometry" && grep -q 'Height: 800' <<<"$geometry"
}
deadline=$((SECONDS + limit))
until placed || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
grep -q 'program specified minimum size: 1024 by 768' <<<"$props" || fail "minimum size is not 1024x768: $props"
grep -q '_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ' <<<"$props" ||
  fail "the window was not created maximised: $props"
grep -q 'WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW' <<<"$props" || fail "no WM_DELETE_WINDOW: $props"
grep -q 'Icon (32 x 32):' <<<"$props" || fail "no 32x32 window icon: $props"
grep -q 'Width: 1280' <<<"$geometry" && grep -q 'Height: 800' <<<"$geometry" ||
  fail "window is not 1280x800: $geometry"

# The first paint replaces the empty view's single colour with the page.
painted=
deadline=$((SECONDS + limit))
while [ "$SECONDS" -lt "$deadline" ]; do
  import -window root "$shot"
  if [ "$(identify -format %k "$shot")" -gt 2 ]; then
    painted=yes
    break
  fi
  sleep 0.1
done
[ -n "$painted" ] || fail "the page did not paint within $limit s"

"$closer" "$win" || fail "could not ask the window to close"
deadline=$((SECONDS + limit))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
code=0
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "the kiosk ended with exit code $code after its window was closed"
echo "screenshot.sh: window '$title' painted, screenshot $shot, exit code 0"
