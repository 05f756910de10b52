import { useEffect, useRef, useState } from 'react';

import { copyTextToClipboard } from './clipboard.js';

const SHOWN_MS = 2000;

// A copy button's state: copies, then reports "copied" for 2 s.
export function useCopiedFlag() {
  const [copied, setCopied] = useState(false);
  const timer = useRef(null);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async (text) => {
    if (!(await copyTextToClipboard(text))) return;
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), SHOWN_MS);
  };
  return [copied, copy];
}
