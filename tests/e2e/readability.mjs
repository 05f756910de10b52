// Measures in the browser what a touch kiosk needs of a patient screen: every enabled control at
// least 48 × 48 px, every text at least 14 px with a contrast of at least 4.5:1 against what is
// drawn behind it (WCAG AA). Resolves with the list of what falls short.
export function readabilityFaults(page) {
  return page.evaluate(async () => {
    // Measured as shown at rest, after the dialogs' opening animations.
    const opening = document.getAnimations().filter((animation) => animation.effect?.getComputedTiming().iterations !== Infinity);
    await Promise.all(opening.map((animation) => animation.finished.catch(() => {})));

    const MIN_TARGET = 48;
    const MIN_TEXT_PX = 14;
    const MIN_CONTRAST = 4.5;

    const parse = (text) => {
      const match = /rgba?\(([^)]+)\)/.exec(text);
      if (!match) return null;
      const [r, g, b, a = 1] = match[1].split(/[\s,/]+/).filter(Boolean).map(Number);
      return { r, g, b, a };
    };
    const over = (top, below) => ({
      r: top.r * top.a + below.r * (1 - top.a),
      g: top.g * top.a + below.g * (1 - top.a),
      b: top.b * top.a + below.b * (1 - top.a),
      a: 1,
    });
    const luminance = ({ r, g, b }) => {
      const channel = (value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const contrast = (one, two) => {
      const [light, dark] = [luminance(one), luminance(two)].sort((x, y) => y - x);
      return (light + 0.05) / (dark + 0.05);
    };

    // The colours that may lie behind an element: its ancestors' background colours composited
    // from the page down; a gradient contributes each of its stops.
    const backgrounds = (element) => {
      const chain = [];
      for (let node = element; node && node.nodeType === 1; node = node.parentElement) chain.unshift(node);
      let layers = [{ r: 255, g: 255, b: 255, a: 1 }];
      for (const node of chain) {
        const style = getComputedStyle(node);
        const image = style.backgroundImage;
        if (image && image !== 'none' && image.includes('gradient')) {
          const stops = (image.match(/rgba?\([^)]+\)/g) ?? []).map(parse);
          if (stops.length) layers = stops.flatMap((stop) => layers.map((below) => over(stop, below)));
        }
        const color = parse(style.backgroundColor);
        if (color && color.a > 0) layers = layers.map((below) => over(color, below));
      }
      return layers;
    };

    const visible = (element) => {
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      if (box.bottom <= 0 || box.right <= 0 || box.top >= innerHeight || box.left >= innerWidth) return false;
      const style = getComputedStyle(element);
      return style.visibility !== 'hidden' && !element.closest('[aria-hidden="true"]');
    };
    const describe = (element) =>
      `${element.tagName.toLowerCase()} "${(element.textContent ?? '').trim().slice(0, 40)}"`;
    // Disabled controls are exempt from the contrast rule.
    const inactive = (element) => Boolean(element.closest('button:disabled, [aria-disabled="true"]'));

    const faults = [];
    for (const control of document.querySelectorAll('button, a[href], input, select, textarea, [role="button"]')) {
      if (!visible(control) || control.disabled) continue;
      const box = control.getBoundingClientRect();
      if (box.width < MIN_TARGET - 0.5 || box.height < MIN_TARGET - 0.5) {
        faults.push(`control ${describe(control)} is ${Math.round(box.width)}x${Math.round(box.height)} px`);
      }
    }

    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const seen = new Set();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      // Only words and numbers: pictographs carry their own colours.
      if (!element || seen.has(element) || !/[\p{L}\p{N}]/u.test(node.textContent)) continue;
      seen.add(element);
      if (!visible(element) || inactive(element)) continue;
      const style = getComputedStyle(element);
      const size = parseFloat(style.fontSize);
      if (size < MIN_TEXT_PX) faults.push(`text ${describe(element)} is ${size} px`);
      const text = parse(style.color);
      const worst = Math.min(...backgrounds(element).map((below) => contrast(over(text, below), below)));
      if (worst < MIN_CONTRAST) faults.push(`text ${describe(element)} has contrast ${worst.toFixed(2)}:1`);
    }
    return faults;
  });
}
