// Every test file starts inside a fake kiosk window: the shell's "kps" message handler is a mock
// whose replies each test chooses. Tests of the browser preview remove it and reload modules.
import { afterEach, vi } from 'vitest';
import { cleanup, configure } from '@testing-library/react';

// A find or waitFor ends when what it waits for shows; the bound only ends a hang, and it is
// the one the C++ tests use for start-up, since these tests run beside the whole suite.
configure({ asyncUtilTimeout: 180_000 });

window.webkit = {
  messageHandlers: {
    kps: { postMessage: vi.fn(async (message) => Promise.reject(new Error(`unexpected ${message.cmd}`))) },
  },
};

afterEach(() => {
  cleanup();
  // The page's storage (the staff-PIN lockout, the last seen version) starts empty in each test.
  window.localStorage.clear();
  vi.useRealTimers();
});
