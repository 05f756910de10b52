import { useCallback, useEffect, useRef, useState } from 'react';

import { KioskApi } from '../api/KioskApi.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { isUnder17, parseFingerprintStatus } from './fingerprintStatus.js';

const WAIT_SECONDS = 60;
const COUNTDOWN_MS = 1000;
const POLL_MS = 1200;
const SUCCESS_SHOWN_MS = 1500;

const EXEMPT = { isValid: true, message: 'Pasien usia < 17 tahun (Bebas Validasi Biometrik BPJS)' };
const CHECK_FAILED = { isValid: false, message: 'Gagal memeriksa status sidik jari BPJS.' };

// The biometric state of one check-in screen: the participant's status for today, the choice
// dialog, and the wait for the insurer to see a verification made in FRISTA or the fingerprint
// application.
//
// Replies can outlive what they were asked for. Two generations keep them apart: `selection`
// changes with every reset (a new search or booking), `wait` with every start or stop of a wait;
// a status reply or poll reply of an older generation is dropped, so one booking's verification
// can never be credited to another.
export function useBiometric() {
  const [isBiometricModalOpen, setIsBiometricModalOpen] = useState(false);
  const [isWaitingBiometric, setIsWaitingBiometric] = useState(false);
  const [biometricType, setBiometricType] = useState('fingerprint');
  const [biometricCountdown, setBiometricCountdown] = useState(WAIT_SECONDS);
  const [biometricSuccessDetected, setBiometricSuccessDetected] = useState(false);
  const [hasTriedFrista, setHasTriedFrista] = useState(false);
  const [fingerprintStatus, setFingerprintStatus] = useState(null);

  const countdownTimer = useRef(null);
  const pollTimer = useRef(null);
  const successTimer = useRef(null);
  const inFlight = useRef(false);
  const done = useRef(false);
  const selection = useRef(0);
  const wait = useRef(0);

  const clearTimers = () => {
    clearInterval(countdownTimer.current);
    clearInterval(pollTimer.current);
    clearTimeout(successTimer.current);
    countdownTimer.current = null;
    pollTimer.current = null;
    successTimer.current = null;
  };

  const stopBiometricPolling = useCallback(() => {
    wait.current += 1;
    clearTimers();
    inFlight.current = false;
    done.current = false;
    setIsWaitingBiometric(false);
    setBiometricSuccessDetected(false);
  }, []);

  const resetBiometricState = useCallback(() => {
    selection.current += 1;
    stopBiometricPolling();
    setIsBiometricModalOpen(false);
    setHasTriedFrista(false);
    setFingerprintStatus(null);
  }, [stopBiometricPolling]);

  useEffect(
    () => () => {
      selection.current += 1;
      wait.current += 1;
      clearTimers();
    },
    [],
  );

  // The status for today; stored unless the selection changed meanwhile. Never fails.
  // Resolves with the status, or null when the answer came too late to matter.
  const checkInitialFingerprint = useCallback(async (card, birthDate) => {
    const asked = selection.current;
    let status;
    if (isUnder17(birthDate)) {
      status = EXEMPT;
    } else {
      try {
        status = parseFingerprintStatus(await KioskApi.checkBpjsFingerprint(card));
      } catch (error) {
        console.warn('Gagal memeriksa fingerprint BPJS:', error);
        status = CHECK_FAILED;
      }
    }
    if (asked !== selection.current) return null;
    setFingerprintStatus(status);
    return status;
  }, []);

  const executeBiometric = useCallback(
    async (type, card, onSuccess, onTimeout, onError) => {
      clearTimers();
      wait.current += 1;
      const mine = wait.current;
      const current = () => mine === wait.current;
      setIsBiometricModalOpen(false);
      setBiometricType(type);
      setIsWaitingBiometric(true);
      setBiometricCountdown(WAIT_SECONDS);
      setBiometricSuccessDetected(false);
      inFlight.current = false;
      done.current = false;
      if (type === 'frista') setHasTriedFrista(true);

      try {
        await KioskApi.launchBiometric(type, card);
      } catch (error) {
        if (!current()) return;
        stopBiometricPolling();
        onError(error);
        return;
      }
      if (!current()) return;

      let remaining = WAIT_SECONDS;
      countdownTimer.current = setInterval(() => {
        if (!current()) return;
        if (remaining <= 1) {
          stopBiometricPolling();
          KioskApi.focusKioskWindow();
          setBiometricCountdown(0);
          onTimeout();
          return;
        }
        remaining -= 1;
        setBiometricCountdown(remaining);
      }, COUNTDOWN_MS);

      pollTimer.current = setInterval(async () => {
        if (!current() || inFlight.current || done.current) return;
        inFlight.current = true;
        try {
          const status = parseFingerprintStatus(await KioskApi.checkBpjsFingerprint(card));
          if (!current() || done.current || !status.isValid) return;
          done.current = true;
          clearInterval(countdownTimer.current);
          clearInterval(pollTimer.current);
          setBiometricSuccessDetected(true);
          setFingerprintStatus(status);
          await KioskApi.focusKioskWindow();
          if (!current()) return;
          SoundFeedback.playSuccess();
          successTimer.current = setTimeout(() => {
            if (!current()) return;
            setIsWaitingBiometric(false);
            setBiometricSuccessDetected(false);
            onSuccess();
          }, SUCCESS_SHOWN_MS);
        } catch (error) {
          console.log('[AUTO-POLL] Polling status biometrik...', error);
        } finally {
          if (current()) inFlight.current = false;
        }
      }, POLL_MS);
    },
    [stopBiometricPolling],
  );

  return {
    isBiometricModalOpen,
    isWaitingBiometric,
    biometricType,
    biometricCountdown,
    biometricSuccessDetected,
    hasTriedFrista,
    fingerprintStatus,
    setIsBiometricModalOpen,
    setHasTriedFrista,
    setFingerprintStatus,
    checkInitialFingerprint,
    executeBiometric,
    stopBiometricPolling,
    resetBiometricState,
  };
}
