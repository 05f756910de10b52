import { Suspense, lazy, useCallback, useEffect, useState } from 'react';

import { KioskApi } from '../api/KioskApi.js';
import { hasUnseenVersion } from '../changelog/lastSeen.js';
import KioskLayout from '../frame/KioskLayout.jsx';
import AdminPinModal from '../pin/AdminPinModal.jsx';
import OfficerPinModal from '../pin/OfficerPinModal.jsx';
import AlertModal from '../shared/AlertModal.jsx';
import LoadingOverlay from '../shared/LoadingOverlay.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import UpdateGate from '../update/UpdateGate.jsx';
import { isNavigable, renderPage } from './pages.jsx';
import { isKioskPlacement } from './placement.js';
import { useF11Placement } from './useF11Placement.js';
import {
  WARMUP_BUSY_TEXT,
  WARMUP_PIN_TEXTS,
  warmupFailure,
  warmupOffered,
  warmupVerdict,
} from './warmup.js';

const ChangelogModal = lazy(() => import('../changelog/ChangelogModal.jsx'));

const VERDICT_SOUNDS = {
  success: () => SoundFeedback.playSuccess(),
  error: () => SoundFeedback.playError(),
};

// The page's root: loads the configuration, applies the placement, handles F11, switches
// between the pages of the main area and draws the frame's own dialogs (admin PIN, warm-up).
export default function KioskApp() {
  const [page, setPage] = useState('home');
  const [config, setConfig] = useState(null);
  const [adminPinOpen, setAdminPinOpen] = useState(false);
  const [warmupPinOpen, setWarmupPinOpen] = useState(false);
  const [warmupBusy, setWarmupBusy] = useState(false);
  const [warmupAlert, setWarmupAlert] = useState(null);
  const [changelog, setChangelog] = useState({ open: false, mode: 'whats-new' });
  const [updateInfo, setUpdateInfo] = useState(null);
  const [updateTrigger, setUpdateTrigger] = useState(false);
  const [lockedOut, setLockedOut] = useState(false);

  // Reads the configuration (never fails: the service layer falls back to defaults) and applies
  // its placement to the window.
  const loadConfigAndPlacement = useCallback(async () => {
    try {
      const loaded = await KioskApi.getConfig();
      setConfig(loaded);
      await KioskApi.setKioskMode(isKioskPlacement(loaded));
    } catch {
      // Start-up goes on with what it has.
    }
  }, []);

  useEffect(() => {
    loadConfigAndPlacement();
    if (hasUnseenVersion()) setChangelog({ open: true, mode: 'whats-new' });
  }, [loadConfigAndPlacement]);

  useF11Placement(config);

  const navigate = useCallback((pageId) => {
    if (isNavigable(pageId)) setPage(pageId);
  }, []);
  // Every way home (a screen's idle time-out included) also closes the frame's dialogs that may
  // have been opened over the screen: the admin PIN dialog and the release notes.
  const closeFrameDialogs = useCallback(() => {
    setAdminPinOpen(false);
    setChangelog((shown) => ({ ...shown, open: false }));
  }, []);
  const backToHome = useCallback(() => {
    setPage('home');
    closeFrameDialogs();
  }, [closeFrameDialogs]);
  const leaveSettings = useCallback(() => {
    loadConfigAndPlacement();
    setPage('home');
    closeFrameDialogs();
  }, [loadConfigAndPlacement, closeFrameDialogs]);
  // The footer's way home from the settings screen reloads the configuration like "Kembali", so
  // new PINs, menus and placement hold at once.
  const footerNavigate = (pageId) =>
    page === 'admin-settings' && pageId === 'home' ? leaveSettings() : navigate(pageId);
  // A forced update locks the kiosk only while nobody is being served.
  const mayInterrupt =
    page === 'home' && !adminPinOpen && !warmupPinOpen && !warmupBusy && !warmupAlert && !changelog.open;

  const runWarmup = async () => {
    setWarmupPinOpen(false);
    setWarmupBusy(true);
    SoundFeedback.playClick();
    try {
      const verdict = await KioskApi.warmupBiometrics().then(warmupVerdict, warmupFailure);
      VERDICT_SOUNDS[verdict.sound]?.();
      setWarmupAlert(verdict);
    } finally {
      setWarmupBusy(false);
    }
  };

  return (
    <>
      <UpdateGate
        onUpdateAvailableChange={setUpdateInfo}
        onLockoutChange={setLockedOut}
        externalTrigger={updateTrigger}
        mayInterrupt={mayInterrupt}
      />
      <KioskLayout
        config={config}
        currentPage={page}
        lockedOut={lockedOut}
        updateAvailable={updateInfo}
        onOpenUpdateModal={() => setUpdateTrigger((flag) => !flag)}
        onOpenChangelog={() => setChangelog({ open: true, mode: 'history' })}
        onNavigate={footerNavigate}
        onOpenAdmin={() => setAdminPinOpen(true)}
        onOpenWarmup={warmupOffered(config) ? () => setWarmupPinOpen(true) : undefined}
      >
        {renderPage(page, {
          config,
          onNavigate: navigate,
          onBackToHome: backToHome,
          onLeaveSettings: leaveSettings,
        })}
      </KioskLayout>
      <AlertModal
        isOpen={Boolean(warmupAlert)}
        type={warmupAlert?.type}
        title={warmupAlert?.title}
        message={warmupAlert?.message}
        onClose={() => setWarmupAlert(null)}
      />
      <LoadingOverlay isOpen={warmupBusy} message={WARMUP_BUSY_TEXT} />
      <AdminPinModal
        isOpen={adminPinOpen}
        config={config}
        onClose={() => setAdminPinOpen(false)}
        onSuccess={() => {
          setAdminPinOpen(false);
          navigate('admin-settings');
        }}
      />
      <OfficerPinModal
        isOpen={warmupPinOpen}
        {...WARMUP_PIN_TEXTS}
        expectedOfficerPin={config?.security?.officer_pin}
        expectedAdminPin={config?.security?.admin_pin}
        onClose={() => setWarmupPinOpen(false)}
        onSuccess={runWarmup}
      />
      {changelog.open && (
        <Suspense fallback={null}>
          <ChangelogModal
            isOpen
            mode={changelog.mode}
            onClose={() => setChangelog((shown) => ({ ...shown, open: false }))}
          />
        </Suspense>
      )}
    </>
  );
}
