// The PC speaker's beep: a square wave at 800 Hz for a tenth of a second,
// silent while the page's mute switch is on.

const FREQUENCY_HZ = 800;
const LENGTH_S = 0.1;
// Beeps of one screen sound one after another, this far apart.
const SPACING_S = 0.15;
const VOLUME = 0.1;

export function createSpeaker(muteSwitch) {
  // Made at the first beep: a page that never beeps starts no audio.
  let audio = null;
  return {
    // `order` is the beep's place among those of its screen, from 0.
    beep(order) {
      if (muteSwitch.checked) return;
      if (!audio) audio = new AudioContext();
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = FREQUENCY_HZ;
      gain.gain.value = VOLUME;
      oscillator.connect(gain).connect(audio.destination);
      const start = audio.currentTime + order * SPACING_S;
      oscillator.start(start);
      oscillator.stop(start + LENGTH_S);
    },
  };
}
