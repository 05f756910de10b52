import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const fromHere = (path) => fileURLToPath(new URL(path, import.meta.url));

// The release notes are compiled into the page; the same list is also published as
// /changelog.json beside it.
const changelogAsset = {
  name: 'kps-changelog-asset',
  generateBundle() {
    this.emitFile({
      type: 'asset',
      fileName: 'changelog.json',
      source: readFileSync(fromHere('./src/changelog/changelog.json')),
    });
  },
};

// The page's build settings (VITE_KPS_*) come from the CMake cache when CMake builds or tests the
// page. A plain `npm test` gets the cache's defaults, read from the CMake files that declare them
// (a declaration may span lines).
function buildSettingDefaults() {
  const defaults = {};
  for (const file of ['../CMakeLists.txt', './CMakeLists.txt']) {
    const text = readFileSync(fromHere(file), 'utf8');
    for (const [, name, value] of text.matchAll(/set\(\s*(KPS_\w+)\s+"([^"]*)"\s+CACHE\s+STRING/g)) {
      defaults[`VITE_${name}`] = value;
    }
  }
  return defaults;
}

function testEnv() {
  const env = buildSettingDefaults();
  for (const name of Object.keys(env)) {
    if (process.env[name] !== undefined) env[name] = process.env[name];
  }
  return env;
}

// The kiosk serves the built page from its own scheme at the root path, so assets are
// addressed absolutely. CMake passes --outDir into the build tree.
export default defineConfig({
  plugins: [react(), changelogAsset],
  base: '/',
  resolve: {
    alias: {
      // Only the Latin subsets of the two variable fonts are shipped: the interface is Indonesian.
      '@font-inter': fromHere('./node_modules/@fontsource-variable/inter/files'),
      '@font-jetbrains-mono': fromHere('./node_modules/@fontsource-variable/jetbrains-mono/files'),
    },
  },
  server: { port: 1420, strictPort: true, host: '127.0.0.1' },
  build: {
    target: 'es2022',
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{js,jsx}'],
    setupFiles: ['src/test/setup.js'],
    env: testEnv(),
    // Rendering tests run beside the whole C++ suite; a loaded machine must not fail them.
    // Above the waits' own bound (src/test/setup.js), so a wait that runs out says what it missed.
    testTimeout: 240_000,
  },
});
