import { useCallback, useEffect, useState } from 'react';

import { KioskApi } from '../api/KioskApi.js';
import KioskLayout from '../frame/KioskLayout.jsx';
import { isNavigable, renderPage } from './pages.jsx';
import { isKioskPlacement } from './placement.js';
import { useF11Placement } from './useF11Placement.js';

// The page's root: loads the configuration, applies the placement, handles F11 and switches
// between the pages of the main area.
export default function KioskApp() {
  const [page, setPage] = useState('home');
  const [config, setConfig] = useState(null);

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

  return (
    <KioskLayout config={config} currentPage={page} onNavigate={navigate}>
      {renderPage(page, {
        config,
        onNavigate: navigate,
        onBackToHome: backToHome,
        onLeaveSettings: leaveSettings,
      })}
    </KioskLayout>
  );
}
