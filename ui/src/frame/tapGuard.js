import { useLayoutEffect } from 'react';

// A tap that opens a screen or a dialog must not land again on what appears under the finger: the
// second tap of a quick double tap, or a bouncing touch panel, would press the key or button
// drawn there. After something appears, presses close to the press that opened it are ignored
// for a short time. Time and place are taken from the events themselves, not from the browser's
// click count, which starts again when the second tap is a few pixels or a few hundred
// milliseconds off. Keys (keyboard, barcode scanner) are never held back; a key after a finished
// tap means that what appears next was opened by the keys, and that tap guards nothing.
export const TAP_GUARD_MS = 600;
export const TAP_GUARD_PX = 40;

// The decisions, apart from the page's events. Times are event time stamps in milliseconds.
export function createTapGuard({ ms = TAP_GUARD_MS, px = TAP_GUARD_PX } = {}) {
  let lastPress = null;
  let opening = null;
  let pressing = false;
  return {
    // Something appeared: the last press that went through is what opened it.
    arm() {
      if (lastPress) opening = { ...lastPress };
    },
    // A press at (x, y) at time t; true when it is to be ignored. An ignored press keeps the
    // guard up for another `ms`, so a bouncing panel's train of presses is ignored whole.
    ignores(t, x, y) {
      if (opening && t - opening.t < ms && Math.hypot(x - opening.x, y - opening.y) <= px) {
        opening.t = t;
        return true;
      }
      lastPress = { t, x, y };
      pressing = true;
      return false;
    },
    // The press that went through last has ended with its click.
    released() {
      pressing = false;
    },
    // A key: once the last tap has ended, it opened nothing that appears from now on. Keys
    // between a press and its click (queued apart from the pointer's events) leave it be.
    key() {
      if (!pressing) lastPress = null;
    },
  };
}

const guard = createTapGuard();
// Whether the pointer sequence under way began with an ignored press: its release, its click and
// the mouse and touch events derived from it are ignored as well.
let ignoring = false;

const PRESS_EVENTS = ['pointerdown'];
const FOLLOW_EVENTS = ['mousedown', 'pointerup', 'mouseup', 'touchstart', 'touchend', 'contextmenu'];

function drop(event) {
  event.stopPropagation();
  if (event.cancelable) event.preventDefault();
}

function onPress(event) {
  ignoring = guard.ignores(event.timeStamp, event.clientX, event.clientY);
  if (ignoring) drop(event);
}

function onFollow(event) {
  if (ignoring) drop(event);
}

// A click made by a pointer (detail above 0) ends the sequence; a click made by a key (detail 0)
// is never ignored. Keys do not end the sequence: the kiosk window delivers pointer and key
// events in queues of their own, so a scanner's keys may arrive between a press and its click.
function onClick(event) {
  if (ignoring && event.detail > 0) drop(event);
  if (event.type !== 'click') return;
  if (!ignoring && event.detail > 0) guard.released();
  ignoring = false;
}

function onKey() {
  guard.key();
}

const CAPTURE = { capture: true, passive: false };

// Installs the guard on the window, ahead of every handler of the page (capture phase).
// Returns its removal.
export function installTapGuard(target = window) {
  const listeners = [
    ...PRESS_EVENTS.map((type) => [type, onPress]),
    ...FOLLOW_EVENTS.map((type) => [type, onFollow]),
    ['click', onClick],
    ['dblclick', onClick],
    ['keydown', onKey],
  ];
  for (const [type, listener] of listeners) target.addEventListener(type, listener, CAPTURE);
  return () => {
    for (const [type, listener] of listeners) target.removeEventListener(type, listener, CAPTURE);
    ignoring = false;
  };
}

export function armTapGuard() {
  guard.arm();
}

// For a screen, a dialog or a part of a screen that replaces what was under the finger: arms the
// guard when it appears, before the browser can deliver the next press.
export function useTapGuardOnAppear() {
  useLayoutEffect(() => {
    armTapGuard();
  }, []);
}
