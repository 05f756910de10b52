import { Suspense, lazy } from 'react';

import AdmissionQueueScreen from '../antrian/AdmissionQueueScreen.jsx';
import HomeScreen from '../home/HomeScreen.jsx';
import MobileJknCheckinScreen from '../mobilejkn/MobileJknCheckinScreen.jsx';
import SatuSehatScreen from '../satusehat/SatuSehatScreen.jsx';
import UmumCheckinScreen from '../umum/UmumCheckinScreen.jsx';

// The patient screens are part of the start-up bundle: a patient types or scans right after
// tapping a tile, and a screen still loading would lose those keys. Only the staff's settings
// screen is loaded when first opened.
const SettingsScreen = lazy(() => import('../settings/SettingsScreen.jsx'));

// The screens reachable from the home tiles and the footer, by page id. Each screen receives
// `onBackToHome` (and the loaded configuration); "admin-settings" receives the variant that
// also reloads the configuration and re-applies the placement. A page id without a screen here
// is not navigable: its tile leads nowhere.
export const SCREENS = {
  'antrian-admisi': AdmissionQueueScreen,
  'admin-settings': SettingsScreen,
  'checkin-umum': UmumCheckinScreen,
  'checkin-mobilejkn': MobileJknCheckinScreen,
  satusehat: SatuSehatScreen,
};

export function isNavigable(pageId) {
  return pageId === 'home' || Object.hasOwn(SCREENS, pageId);
}

// The main area's content for `pageId`; "home" and any id without a screen show the home page.
export function renderPage(pageId, { config, onNavigate, onBackToHome, onLeaveSettings }) {
  const Screen = Object.hasOwn(SCREENS, pageId) ? SCREENS[pageId] : null;
  if (!Screen) return <HomeScreen config={config} onNavigate={onNavigate} />;
  const back = pageId === 'admin-settings' ? onLeaveSettings : onBackToHome;
  return (
    <Suspense fallback={null}>
      <Screen config={config} onBackToHome={back} />
    </Suspense>
  );
}
