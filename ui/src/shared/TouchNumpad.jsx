import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { ClipboardPaste, Delete } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { placementOf } from '../app/placement.js';
import { SoundFeedback } from './SoundFeedback.js';

const SCANNER_KEY_GAP_MS = 60;
const PASTE_GAP_MS = 250;
const SCANNED_SUBMIT_DELAY_MS = 60;
const ACCEPTED_CHARACTER = /^[0-9A-Za-z/-]$/;

function isEditable(target) {
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    Boolean(target?.isContentEditable)
  );
}

// Keypads on screen, oldest first. Every keypad listens to the whole window, but only the newest
// (the one in the topmost dialog) acts on keys and paste: a PIN typed into a dialog must never
// also reach the search field beneath it.
const mountedKeypads = [];
const isTopmost = (id) => mountedKeypads[mountedKeypads.length - 1] === id;

function cleanPasted(text) {
  return text.replace(/[^0-9A-Za-z/-]/g, '').toUpperCase();
}

// The on-screen keypad for numbers and codes. It also takes the physical keyboard and barcode
// scanners (which type a whole code within milliseconds and end with Enter) and, at the
// admission desk, clipboard paste. The parent owns the value.
export default function TouchNumpad({
  value,
  onChange,
  onSubmit,
  maxLength = 25,
  submitLabel,
  submitDisabled = false,
  showPasteButton = true,
  isAdmisi,
  disabled = false,
}) {
  // The latest value, kept outside the render cycle so that fast scanner input never works on a
  // stale value.
  const valueRef = useRef(value);
  valueRef.current = value;
  const lastKeyAt = useRef(0);
  const lastPasteAt = useRef(0);
  const scannedSubmitTimer = useRef(null);
  const [ownAdmisi, setOwnAdmisi] = useState(false);

  useEffect(() => {
    if (isAdmisi !== undefined) return undefined;
    let mounted = true;
    KioskApi.getConfig()
      .then((config) => {
        if (mounted) setOwnAdmisi(placementOf(config) === 'admisi');
      })
      .catch(() => {});
    return () => {
      mounted = false;
    };
    // Read once, when the keypad is mounted.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const admisi = isAdmisi ?? ownAdmisi;
  const pasteEnabled = admisi && !disabled;
  const pasteButtonShown = admisi && showPasteButton !== false;

  const report = (next) => {
    valueRef.current = next;
    onChange(next);
  };

  const addCharacter = (character) => {
    const now = Date.now();
    if (now - lastKeyAt.current > SCANNER_KEY_GAP_MS) SoundFeedback.playClick();
    lastKeyAt.current = now;
    if (valueRef.current.length < maxLength) report(valueRef.current + character);
  };

  const deleteLast = () => {
    SoundFeedback.playClick();
    if (valueRef.current) report(valueRef.current.slice(0, -1));
  };

  const clear = () => {
    SoundFeedback.playClick();
    report('');
  };

  const submit = (given) => {
    const text = (given ?? valueRef.current).trim();
    if (submitDisabled || !text) return;
    SoundFeedback.playSuccess();
    onSubmit(text);
  };

  const paste = (text) => {
    if (!pasteEnabled || !text) return;
    const now = Date.now();
    if (now - lastPasteAt.current < PASTE_GAP_MS) return;
    lastPasteAt.current = now;
    const scannedLine = /[\r\n]/.test(text);
    const cleaned = cleanPasted(text);
    if (!cleaned) return;
    SoundFeedback.playClick();
    const current = valueRef.current;
    const next = (current === '' || cleaned.length >= 6 ? cleaned : current + cleaned).slice(0, maxLength);
    report(next);
    if (scannedLine && next) {
      clearTimeout(scannedSubmitTimer.current);
      scannedSubmitTimer.current = setTimeout(() => latest.current.submit(next), SCANNED_SUBMIT_DELAY_MS);
    }
  };

  // The window listeners are installed once and always reach the newest handlers and props.
  const latest = useRef(null);
  latest.current = { addCharacter, deleteLast, clear, submit, paste, pasteEnabled, disabled };

  // Installed as the keypad is committed, so that a key arriving right after the tap that opened
  // the screen already finds it.
  useLayoutEffect(() => {
    const id = Symbol('keypad');
    mountedKeypads.push(id);
    const onKeyDown = (event) => {
      const now = latest.current;
      if (!isTopmost(id) || now.disabled || isEditable(event.target)) return;
      const command = event.ctrlKey || event.metaKey;
      if (now.pasteEnabled && command && event.key.toLowerCase() === 'v') {
        event.preventDefault();
        navigator.clipboard
          .readText()
          .then((text) => latest.current.paste(text))
          .catch((error) => console.warn('[TouchNumpad] Clipboard read error:', error));
        return;
      }
      if (command || event.altKey) return;
      switch (event.key) {
        case 'Enter':
          event.preventDefault();
          now.submit();
          return;
        case 'Backspace':
          event.preventDefault();
          now.deleteLast();
          return;
        case 'Delete':
        case 'Escape':
          event.preventDefault();
          now.clear();
          return;
        default:
          if (ACCEPTED_CHARACTER.test(event.key)) {
            event.preventDefault();
            now.addCharacter(event.key.toUpperCase());
          }
      }
    };
    const onPaste = (event) => {
      const now = latest.current;
      if (!isTopmost(id) || !now.pasteEnabled || isEditable(event.target)) return;
      const text = event.clipboardData?.getData('text/plain') ?? '';
      event.preventDefault();
      now.paste(text);
    };
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('paste', onPaste);
    return () => {
      mountedKeypads.splice(mountedKeypads.indexOf(id), 1);
      clearTimeout(scannedSubmitTimer.current);
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('paste', onPaste);
    };
  }, []);

  const pasteFromButton = () => {
    if (!pasteEnabled) return;
    navigator.clipboard
      .readText()
      .then((text) => latest.current.paste(text))
      .catch((error) => console.warn('[TouchNumpad] Failed to read clipboard:', error));
  };

  // Keys and the submit button keep a 48 px target on the shortest panel and grow on tall ones.
  const key =
    'h-14 rounded-2xl border border-slate-200 bg-white text-2xl font-bold text-slate-800 shadow-2xs active:scale-95 active:bg-slate-100 short:h-12 tall:h-[4.5rem]';
  const submitBlocked = submitDisabled || !value.trim();
  return (
    <div className="flex w-full flex-col gap-2 tall:gap-3">
      {pasteButtonShown && (
        <div className="flex items-center justify-between rounded-2xl border border-sky-200 bg-sky-50 px-4 py-1">
          <span className="flex items-center gap-2 text-sm font-bold text-sky-700">
            <span className="h-2 w-2 animate-pulse rounded-full bg-sky-500" />
            Mode Admisi: Keyboard & Paste Aktif
          </span>
          <button
            type="button"
            title="Tempel teks / nomor barcode dari Clipboard (Ctrl+V)"
            onClick={pasteFromButton}
            className="flex items-center gap-1.5 min-h-12 rounded-xl bg-sky-700 px-3 py-1.5 text-sm font-bold text-white"
          >
            <ClipboardPaste className="h-4 w-4" aria-hidden="true" />
            Tempel (Ctrl+V)
          </button>
        </div>
      )}
      <div className="grid grid-cols-3 gap-2 tall:gap-3">
        {['1', '2', '3', '4', '5', '6', '7', '8', '9'].map((digit) => (
          <button key={digit} type="button" className={key} onClick={() => addCharacter(digit)}>
            {digit}
          </button>
        ))}
        <button type="button" className={`${key} text-base text-red-700`} onClick={clear}>
          Hapus
        </button>
        <button type="button" className={key} onClick={() => addCharacter('0')}>
          0
        </button>
        <button
          type="button"
          className={`${key} flex items-center justify-center gap-1 text-base text-amber-700`}
          onClick={deleteLast}
        >
          <Delete className="h-5 w-5" aria-hidden="true" />
          Batal 1
        </button>
      </div>
      <button
        type="button"
        disabled={submitBlocked}
        onClick={() => submit()}
        className="h-14 w-full shrink-0 rounded-2xl bg-emerald-700 text-lg font-extrabold text-white shadow-sm transition disabled:cursor-not-allowed disabled:bg-slate-300 disabled:text-slate-600 tall:h-16"
      >
        {submitLabel}
      </button>
    </div>
  );
}
