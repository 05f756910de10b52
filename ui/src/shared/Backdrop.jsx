import { createPortal } from 'react-dom';

import { useTapGuardOnAppear } from '../frame/tapGuard.js';

// The dimmed, blurred full-window layer under every dialog. `layer` stacks the dialogs, topmost
// last: z-50 the alert, busy overlay and admin PIN dialog (later in the page covers earlier);
// z-[60] the officer PIN dialog; z-[70] the update dialog; z-[80] the change log and the update
// gate's emergency bypass.
// The layer is rendered into the document's body: a screen's fade-in keeps a transform on the
// screen, which would otherwise make it, not the window, the box a fixed layer covers and leave
// the header and footer usable under a busy overlay.
export default function Backdrop({ layer = 'z-50', children, label }) {
  useTapGuardOnAppear();
  return createPortal(
    <div
      role="dialog"
      aria-modal="true"
      aria-label={label}
      className={`fixed inset-0 ${layer} flex items-center justify-center bg-slate-900/60 p-6 backdrop-blur-sm`}
    >
      {children}
    </div>,
    document.body,
  );
}
