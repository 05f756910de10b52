import { useLayoutEffect } from 'react';

import KioskFooter from './KioskFooter.jsx';
import KioskHeader from './KioskHeader.jsx';
import { armTapGuard, installTapGuard } from './tapGuard.js';

// The frame's column: header, the one page of the main area, footer. During an update lockout
// the main area is blurred and takes no input, and the footer's actions do nothing (its buttons
// still click and the version button still counts); the header stays usable.
export default function KioskLayout({
  config,
  currentPage,
  lockedOut = false,
  updateAvailable,
  onOpenUpdateModal,
  onOpenChangelog,
  onNavigate,
  onOpenAdmin,
  onOpenWarmup,
  children,
}) {
  const unlessLocked = (action) => action && ((...args) => !lockedOut && action(...args));
  useLayoutEffect(() => installTapGuard(), []);
  // A new page is armed as it is committed, before the next press can reach it.
  useLayoutEffect(() => armTapGuard(), [currentPage]);
  return (
    <div className="flex h-screen w-screen flex-col overflow-hidden bg-[#f4f6f8]">
      <KioskHeader
        config={config}
        updateAvailable={updateAvailable}
        onOpenUpdateModal={onOpenUpdateModal}
        onOpenChangelog={onOpenChangelog}
      />
      <main
        data-testid="main-area"
        aria-disabled={lockedOut || undefined}
        className={`relative min-h-0 flex-1 overflow-hidden transition ${
          lockedOut ? 'pointer-events-none opacity-40 blur-sm' : ''
        }`}
      >
        {children}
      </main>
      <KioskFooter
        currentPage={currentPage}
        onNavigate={unlessLocked(onNavigate)}
        onOpenAdmin={unlessLocked(onOpenAdmin)}
        onOpenWarmup={unlessLocked(onOpenWarmup)}
      />
    </div>
  );
}
