// The PC speaker's beep: a square wave at 800 Hz for a tenth of a second,
// silent while the page's mute switch is on.

const FREQUENCY_HZ = 800;
const LENGTH_S = 0.1;
// Beeps of one screen sound one after another, this far apart.
const SPACING_S = 0.15;
const VOLUME = 0.1;

// The browser's audio, or null where it has none (Lockdown Mode takes Web
// Audio away) or refuses one more: the game plays on without its beep.
function openAudio() {
  try {
    return new AudioContext();
  } catch {
    return null;
  }
}

export function createSpeaker(muteSwitch) {
  // Made at the player's first key or tap: a page that is never played
  // starts no audio.
  let audio = null;

  // WebKit runs audio only if it was made or resumed inside the player's
  // gesture, and leaves it interrupted after a screen lock: every key and
  // tap of the player's starts it again where it is not running. A phone
  // keyboard's characters come as input events, which are no gesture, so a
  // beep of theirs sounds on audio that an earlier tap started.
  function wake() {
    if (muteSwitch.checked) return;
    audio ??= openAudio();
    if (audio && audio.state !== 'running') audio.resume().catch(() => {});
  }

  return {
    wake,
    // `order` is the beep's place among those of its screen, from 0.
    beep(order) {
      wake();
      if (!audio || muteSwitch.checked) return;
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
