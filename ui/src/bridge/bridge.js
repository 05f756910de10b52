// The page's one channel to the kiosk backend. Inside the kiosk window the shell injects a
// script message handler named "kps"; its postMessage returns a promise that resolves with the
// command's JSON reply or rejects with an Error carrying the backend's plain error text.

function shellHandler() {
  return typeof window !== 'undefined' ? window.webkit?.messageHandlers?.kps : undefined;
}

// Decided once, when the page's script loads: the shell installs its handler before any page
// script runs, and an ordinary browser (preview) never has it.
const insideShell = Boolean(shellHandler());

export function isInsideShell() {
  return insideShell;
}

// Calls backend command `name` with an argument object (an empty one when none is given).
// Resolves with the reply; rejects with the backend's error text as a plain string, or, outside
// the kiosk window, with an Error naming the command before anything is sent.
export async function invokeCommand(name, args) {
  if (!insideShell) {
    throw new Error(`Vestra is not available in browser preview for command: ${name}`);
  }
  try {
    return await shellHandler().postMessage({ cmd: name, args: args ?? {} });
  } catch (rejection) {
    throw rejection instanceof Error ? rejection.message : rejection;
  }
}

// Backend-to-page events: the shell calls window.__kpsEmit(event, payload) on the page's
// script thread; each listener receives { event, payload }.
const listeners = new Map();

function emit(event, payload) {
  const handlers = listeners.get(event);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    try {
      handler({ event, payload });
    } catch (error) {
      console.error(`[KPS] event handler for ${event} failed:`, error);
    }
  }
}

if (typeof window !== 'undefined') {
  window.__kpsEmit = emit;
}

// Subscribes `handler` to backend event `event`; resolves with the operation that unsubscribes it.
export async function listenEvent(event, handler) {
  if (!listeners.has(event)) listeners.set(event, new Set());
  listeners.get(event).add(handler);
  return () => {
    const handlers = listeners.get(event);
    if (!handlers) return;
    handlers.delete(handler);
    if (handlers.size === 0) listeners.delete(event);
  };
}
