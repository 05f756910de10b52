import { Suspense, lazy, useCallback, useEffect, useRef, useState } from 'react';

import { KioskApi } from '../api/KioskApi.js';
import { useBackendEvent } from '../bridge/useBackendEvent.js';
import { pinLockSecondsLeft, recordRightPin, recordWrongPin } from '../pin/pinLockout.js';
import { acceptedAdminPins } from '../pin/pins.js';
import { reasonText } from '../shared/reasonText.js';
import { beginInstall, endInstall, useInstalling } from './installState.js';
import {
  FORCED_COUNTDOWN_SECONDS,
  checksEnabled,
  countdownTick,
  isForcedUpdate,
  manifestAddress,
  progressFrom,
  updateInfoFrom,
} from './updateRules.js';

const UpdateDialog = lazy(() => import('./UpdateDialog.jsx'));

const FIRST_CHECK_MS = 3000;
const CHECK_EVERY_MS = 3600 * 1000;

export const BYPASS_NOTICE =
  '⚠️ Mode Darurat IT Aktif: Kiosk dibuka sementara. Harap segera lakukan pembaruan sistem.';

// Keeps the kiosk on the newest release: checks the update server 3 s after start and every hour,
// offers a found update and, for a forced one, locks the kiosk and installs it after 10 s. A found
// update waits until `mayInterrupt` (the idle home page with no dialog open) before it is shown
// or locks, so no patient is cut off mid-visit or offered an installation; a forced installation
// that fails lifts the lock again.
export default function UpdateGate({ onUpdateAvailableChange, onLockoutChange, externalTrigger, mayInterrupt = true }) {
  const [info, setInfo] = useState(null);
  const [downloading, setDownloading] = useState(false);
  const [forced, setForced] = useState(false);
  // A found update waiting to be shown: 'forced', 'offer' or null.
  const [pending, setPending] = useState(null);
  const [progress, setProgress] = useState({ percentage: 0, status: '' });
  const [error, setError] = useState(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [countdown, setCountdown] = useState(null);
  const [bypassOpen, setBypassOpen] = useState(false);
  const installing = useInstalling();

  const props = useRef({ onUpdateAvailableChange, onLockoutChange });
  props.current = { onUpdateAvailableChange, onLockoutChange };
  const forcedRef = useRef(false);
  forcedRef.current = forced;

  useBackendEvent('updater-progress', ({ payload }) => {
    if (payload) setProgress(progressFrom(payload));
  });

  const check = useCallback(async () => {
    try {
      const config = await KioskApi.getConfig();
      if (!checksEnabled(config)) return;
      const manifest = manifestAddress(config);
      console.log('[AUTO-UPDATER] Mengecek pembaruan aplikasi ke:', manifest);
      const reply = await KioskApi.testUpdaterEndpoint(manifest);
      if (reply?.success && reply?.is_update_available) {
        console.log(`[AUTO-UPDATER] 🚀 Pembaruan baru ditemukan: v${reply.version} (Saat ini: v${reply.current_version})`);
        const found = updateInfoFrom(reply, manifest);
        setInfo(found);
        props.current.onUpdateAvailableChange?.(found);
        if (isForcedUpdate(config)) {
          setPending('forced');
        } else {
          setPending('offer');
          setForced(false);
          props.current.onLockoutChange?.(false);
        }
      } else {
        console.log('[AUTO-UPDATER] ✅ Aplikasi sudah versi terbaru atau tidak ada update.');
        setPending(null);
        setForced(false);
        props.current.onLockoutChange?.(false);
      }
    } catch (failure) {
      console.warn('[AUTO-UPDATER] Cek pembaruan diabaikan/gagal:', failure?.message ?? failure);
    }
  }, []);

  useEffect(() => {
    const first = setTimeout(check, FIRST_CHECK_MS);
    const hourly = setInterval(check, CHECK_EVERY_MS);
    return () => {
      clearTimeout(first);
      clearInterval(hourly);
    };
  }, [check]);

  // A found update is shown once nobody is being served: a forced one locks the kiosk and starts
  // its countdown, any other is offered.
  useEffect(() => {
    if (!pending || !mayInterrupt) return;
    setPending(null);
    setDialogOpen(true);
    if (pending !== 'forced') return;
    setForced(true);
    props.current.onLockoutChange?.(true);
    setCountdown(FORCED_COUNTDOWN_SECONDS);
  }, [pending, mayInterrupt]);

  const install = useCallback(async () => {
    const url = info?.download_url;
    if (!url) {
      setError('URL download pembaruan tidak ditemukan.');
      return;
    }
    if (!beginInstall()) return;
    setCountdown(null);
    setDownloading(true);
    setError(null);
    setProgress({ percentage: 0, status: 'Mempersiapkan pengunduhan file pembaruan...' });
    console.log('[AUTO-UPDATER] Mengunduh & memasang pembaruan dari:', url);
    try {
      await KioskApi.downloadAndInstallDirectUpdate(url);
      // The backend starts the installer and ends the kiosk shortly after.
      setProgress((shown) => ({ ...shown, status: 'Pembaruan selesai diunduh. Sedang memasang & memuat ulang aplikasi...' }));
    } catch (failure) {
      console.error('[AUTO-UPDATER] ❌ Gagal memasang pembaruan:', failure);
      setError(`Gagal mengunduh atau memasang pembaruan: ${reasonText(failure)}`);
      setDownloading(false);
      endInstall();
      if (forcedRef.current) {
        // The kiosk stays usable; the badge stays and the next hourly check tries again.
        setForced(false);
        props.current.onLockoutChange?.(false);
        setDialogOpen(false);
      }
    }
  }, [info]);

  const counting = countdown !== null && countdown > 0 && !installing;
  useEffect(() => {
    if (!counting) return undefined;
    const timer = setInterval(() => {
      setCountdown((seconds) => {
        const next = countdownTick(seconds);
        if (next.done) clearInterval(timer);
        return next.seconds;
      });
    }, 1000);
    return () => clearInterval(timer);
  }, [counting]);

  useEffect(() => {
    if (countdown === 0) {
      setCountdown(null);
      install();
    }
  }, [countdown, install]);

  const firstTrigger = useRef(true);
  useEffect(() => {
    if (firstTrigger.current) {
      firstTrigger.current = false;
      return;
    }
    // The header's badge opens the offer only where the frame allows it: never over a patient.
    if (info && mayInterrupt) setDialogOpen(true);
    // Only the trigger's flips open the dialog, not a newly found update or a change of screen.
  }, [externalTrigger]);

  const verifyBypass = async (entry) => {
    const config = await KioskApi.getConfig();
    if (pinLockSecondsLeft() > 0) return false;
    if (!acceptedAdminPins(config).includes(entry)) {
      recordWrongPin();
      return false;
    }
    recordRightPin();
    setBypassOpen(false);
    setDialogOpen(false);
    setForced(false);
    props.current.onLockoutChange?.(false);
    setCountdown(null);
    window.alert(BYPASS_NOTICE);
    return true;
  };

  if (!info || !dialogOpen) return null;
  return (
    <Suspense fallback={null}>
      <UpdateDialog
        info={info}
        forced={forced}
        downloading={downloading}
        installBusy={installing}
        progress={progress}
        error={error}
        countdown={countdown}
        onClose={() => setDialogOpen(false)}
        onInstall={install}
        bypassOpen={bypassOpen}
        onOpenBypass={() => setBypassOpen(true)}
        onCloseBypass={() => setBypassOpen(false)}
        onVerifyBypass={verifyBypass}
      />
    </Suspense>
  );
}
