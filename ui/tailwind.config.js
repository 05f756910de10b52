/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './src/**/*.{js,jsx}'],
  theme: {
    extend: {
      // Kiosk panels differ more in height than in width: 1366×768 and 1280×800 panels, a
      // windowed kiosk of about 700 px, and 1920×1080. Screens are laid out for the height.
      screens: {
        short: { raw: '(max-height: 740px)' },
        tall: { raw: '(min-height: 900px)' },
      },
      fontFamily: {
        sans: ['Inter', '-apple-system', 'BlinkMacSystemFont', 'Segoe UI', 'Roboto', 'sans-serif'],
        mono: [
          'JetBrains Mono',
          'ui-monospace',
          'SFMono-Regular',
          'Menlo',
          'Monaco',
          'Consolas',
          'monospace',
        ],
      },
      boxShadow: {
        '2xs': '0 1px 2px 0 rgba(15, 23, 42, .04)',
      },
      keyframes: {
        fadeIn: {
          from: { opacity: '0', transform: 'scale(0.98)' },
          to: { opacity: '1', transform: 'scale(1)' },
        },
        // The idle countdown's last seconds: a ring that swells and fades and a slightly deeper
        // red behind the text, never a change of the text's own colour or opacity.
        idlePulse: {
          '0%, 100%': { backgroundColor: '#fef2f2', boxShadow: '0 0 0 0 rgba(220, 38, 38, 0.55)' },
          '50%': { backgroundColor: '#fee2e2', boxShadow: '0 0 0 6px rgba(220, 38, 38, 0)' },
        },
        pulseGlow: {
          '0%, 100%': { opacity: '1', transform: 'scale(1)' },
          '50%': { opacity: '0.85', transform: 'scale(1.03)' },
        },
      },
      animation: {
        'fade-in': 'fadeIn 0.22s cubic-bezier(.16, 1, .3, 1) forwards',
        'idle-pulse': 'idlePulse 1s ease-in-out infinite',
        'pulse-glow': 'pulseGlow 2.5s ease-in-out infinite',
      },
    },
  },
  plugins: [],
};
