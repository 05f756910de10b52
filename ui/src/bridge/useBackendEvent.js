import { useEffect, useRef } from 'react';

import { listenEvent } from './bridge.js';

// Subscribes the current `handler` to backend event `event` while the component is mounted. A
// subscription that completes after the component has gone is undone at once; a failed
// subscription is ignored (the screen then sees no events).
export function useBackendEvent(event, handler) {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    let mounted = true;
    let unsubscribe;
    listenEvent(event, (message) => {
      if (mounted) latest.current(message);
    }).then(
      (off) => {
        if (mounted) unsubscribe = off;
        else off();
      },
      () => {},
    );
    return () => {
      mounted = false;
      unsubscribe?.();
    };
  }, [event]);
}
