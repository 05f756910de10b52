import { useEffect } from 'react';

import { KioskApi } from '../api/KioskApi.js';
import { isKioskPlacement } from './placement.js';

// F11 toggles between the kiosk and the windowed placement on every page, with any dialog open.
// The listener starts from the placement of the loaded configuration (kiosk while none is
// loaded) and is installed afresh whenever the configuration object changes.
export function useF11Placement(config) {
  useEffect(() => {
    let kiosk = isKioskPlacement(config);
    const onKeyDown = (event) => {
      if (event.key !== 'F11') return;
      event.preventDefault();
      kiosk = !kiosk;
      KioskApi.setKioskMode(kiosk);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [config]);
}
