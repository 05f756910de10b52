import { vi } from 'vitest';

// The fake shell's message handler installed by setup.js.
export function shellPostMessage() {
  return window.webkit.messageHandlers.kps.postMessage;
}

// Answers commands from a table: a function is called with the arguments; an Error rejects the
// call the way the shell does; anything else resolves. Unknown commands reject like the
// dispatcher would.
export function answerCommands(replies) {
  shellPostMessage().mockImplementation(async ({ cmd, args }) => {
    if (!Object.hasOwn(replies, cmd)) throw new Error(`unknown command ${cmd}`);
    const reply = typeof replies[cmd] === 'function' ? replies[cmd](args) : replies[cmd];
    if (reply instanceof Error) throw reply;
    return reply;
  });
}

export function sentCommands() {
  return shellPostMessage().mock.calls.map(([message]) => message);
}

export function resetShell() {
  shellPostMessage().mockReset();
  vi.restoreAllMocks();
}
