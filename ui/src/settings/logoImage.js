// A picked logo file as the text stored in the configuration: an SVG as its own data address
// (refused above 200 KB, since it is stored unresized), any other image fitted into 320 × 320 and
// re-encoded as a PNG data address. Resolves with { logo } or { error }, or with nothing when the
// file cannot be read or decoded as an image.
import { readFile } from '../shared/readFile.js';
import { LOGO_MAX_SIDE, SVG_LOGO_MAX_BYTES, SVG_TOO_LARGE_TEXT, scaledLogoSize } from './settingsRules.js';

function decode(dataUrl) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = reject;
    image.src = dataUrl;
  });
}

export async function logoFromFile(file) {
  try {
    if (file.type === 'image/svg+xml') {
      if (file.size > SVG_LOGO_MAX_BYTES) return { error: SVG_TOO_LARGE_TEXT };
      return { logo: await readFile(file, 'dataURL') };
    }
    const image = await decode(await readFile(file, 'dataURL'));
    const { width, height } = scaledLogoSize(image.naturalWidth, image.naturalHeight, LOGO_MAX_SIDE);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) return undefined;
    context.drawImage(image, 0, 0, width, height);
    return { logo: canvas.toDataURL('image/png', 0.92) };
  } catch {
    return undefined;
  }
}
