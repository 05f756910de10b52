// The placement setting chooses how the window is shown: "kps" (the default when missing or
// empty) is the borderless full-screen lobby kiosk; any other value is an ordinary window.
export function placementOf(config) {
  const location = config?.hospital?.location;
  return (location ? String(location) : 'kps').trim().toLowerCase();
}

export function isKioskPlacement(config) {
  return placementOf(config) === 'kps';
}
