// The page's build version; the backend reports the same text as its current version.
export const appVersion = '1.2.17';
