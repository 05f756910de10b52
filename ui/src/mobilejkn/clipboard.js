// Copies a text for the admission officer (card numbers into the insurer's applications).
// Resolves true when copied; the web view's clipboard first, the document's copy command second.
export async function copyTextToClipboard(text) {
  if (!text) return false;
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    console.warn('[Clipboard] navigator.clipboard.writeText failed, falling back...');
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.left = '-999999px';
  area.style.top = '-999999px';
  document.body.appendChild(area);
  try {
    area.select();
    return document.execCommand('copy');
  } catch (error) {
    console.error('[Clipboard] document.execCommand copy failed:', error);
    return false;
  } finally {
    area.remove();
  }
}
