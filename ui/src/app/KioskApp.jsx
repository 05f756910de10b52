import { useCallback, useEffect, useState } from 'react';

import { KioskApi } from '../api/KioskApi.js';
import KioskLayout from '../frame/KioskLayout.jsx';
import AdminPinModal from '../pin/AdminPinModal.jsx';
import OfficerPinModal from '../pin/OfficerPinModal.jsx';
import AlertModal from '../shared/AlertModal.jsx';
import LoadingOverlay from '../shared/LoadingOverlay.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';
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
  }, [loadConfigAndPlacement]);

  useF11Placement(config);

  const navigate = useCallback((pageId) => {
    if (isNavigable(pageId)) setPage(pageId);
  }, []);
  const backToHome = useCallback(() => setPage('home'), []);
  const leaveSettings = useCallback(() => {
    loadConfigAndPlacement();
    setPage('home');
  }, [loadConfigAndPlacement]);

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
      <KioskLayout
        config={config}
        currentPage={page}
        onNavigate={navigate}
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
    </>
  );
}
