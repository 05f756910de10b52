import { useLayoutEffect, useRef } from 'react';

// A tap that opened a page must not land again on what the new page shows under the finger: the
// second tap of a quick double tap on a tile would press the keypad's key that appears there. The
// browser counts the taps of a multiple tap in the event's `detail`; after a page change, presses
// on the main area that continue such a tap are ignored until a fresh single tap.
export function useTapGuard(currentPage) {
  const armed = useRef(false);
  useLayoutEffect(() => {
    armed.current = true;
  }, [currentPage]);

  const guard = (event) => {
    if (!armed.current) return;
    if (event.detail >= 2) {
      event.stopPropagation();
      event.preventDefault();
      return;
    }
    if (event.type === 'click') armed.current = false;
  };
  return { onMouseDownCapture: guard, onMouseUpCapture: guard, onClickCapture: guard };
}
