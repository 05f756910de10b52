// Short synthesised tones for touch feedback. The audio context is created on the first sound
// and kept; without web audio every sound is silent, and no failure ever reaches the caller.

const TONES = {
  click: { type: 'sine', steps: [[800, 0], [400, 0.05, 'ramp']], gain: [0.15, 0.01], length: 0.05 },
  success: {
    type: 'triangle',
    steps: [[523.25, 0], [659.25, 0.1], [783.99, 0.2], [1046.5, 0.3]],
    gain: [0.2, 0.01],
    length: 0.5,
  },
  error: { type: 'sawtooth', steps: [[250, 0], [180, 0.12]], gain: [0.25, 0.01], length: 0.25 },
  warning: { type: 'sine', steps: [[440, 0], [554.37, 0.12]], gain: [0.2, 0.01], length: 0.3 },
};

class SoundFeedbackPlayer {
  #context = null;

  #audioContext() {
    if (!this.#context) {
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) return null;
      this.#context = new AudioContextType();
    }
    if (this.#context.state === 'suspended') {
      this.#context.resume().catch(() => {});
    }
    return this.#context;
  }

  #play(tone) {
    try {
      const context = this.#audioContext();
      if (!context) return;
      const start = context.currentTime;
      const oscillator = context.createOscillator();
      const gain = context.createGain();
      oscillator.type = tone.type;
      for (const [frequency, at, mode] of tone.steps) {
        if (mode === 'ramp') {
          oscillator.frequency.exponentialRampToValueAtTime(frequency, start + at);
        } else {
          oscillator.frequency.setValueAtTime(frequency, start + at);
        }
      }
      gain.gain.setValueAtTime(tone.gain[0], start);
      gain.gain.exponentialRampToValueAtTime(tone.gain[1], start + tone.length);
      oscillator.connect(gain);
      gain.connect(context.destination);
      oscillator.start(start);
      oscillator.stop(start + tone.length);
    } catch {
      // Sound is a courtesy; a broken audio device must never disturb the patient's flow.
    }
  }

  playClick() {
    this.#play(TONES.click);
  }

  playSuccess() {
    this.#play(TONES.success);
  }

  playError() {
    this.#play(TONES.error);
  }

  playWarning() {
    this.#play(TONES.warning);
  }
}

// One shared instance for the whole page.
export const SoundFeedback = new SoundFeedbackPlayer();
