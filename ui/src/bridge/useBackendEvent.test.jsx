import { render } from '@testing-library/react';
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';

const pending = [];
vi.mock('./bridge.js', () => ({
  listenEvent: vi.fn(
    () =>
      new Promise((resolve) => {
        pending.push(resolve);
      }),
  ),
}));

const { useBackendEvent } = await import('./useBackendEvent.js');

function Listener({ onEvent }) {
  useBackendEvent('updater-progress', onEvent);
  return null;
}

describe('backend event subscriptions', () => {
  it('undoes a subscription that completes after the screen has gone', async () => {
    const { unmount } = render(<Listener onEvent={() => {}} />);
    unmount();
    const off = vi.fn();
    await act(async () => pending.shift()(off));
    expect(off).toHaveBeenCalledTimes(1);
  });

  it('undoes a completed subscription when the screen goes', async () => {
    const { unmount } = render(<Listener onEvent={() => {}} />);
    const off = vi.fn();
    await act(async () => pending.shift()(off));
    expect(off).not.toHaveBeenCalled();
    unmount();
    expect(off).toHaveBeenCalledTimes(1);
  });
});
