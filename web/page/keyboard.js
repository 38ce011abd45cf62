// A keyboard's key events as the game's keys. Every key belongs to the game
// while the focus is on the game (the page, its screen or the typing field)
// except F6, which leaves it for the page's controls; there Tab and the
// controls' keys are the browser's.
import {asciiFormOf} from './typographic.js';

function leavesTheGame(event) {
  return event.key === 'F6' && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey;
}

// A keyboard layout that types typographic punctuation (a Mac's Option
// keys): the ASCII form the PC would have typed, or null.
function typographicForm(event) {
  return event.ctrlKey || event.metaKey ? null : asciiFormOf(event.key);
}

function modifiersHeld(event) {
  return {shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey,
          altGraph: event.getModifierState('AltGraph')};
}

// The listener of the window's key events while the game runs.
export function keyDownListener({room, typing, muteSwitch}, keys, field) {
  function gameHasTheKeys() {
    const focus = document.activeElement;
    return !focus || focus === document.body || focus === room || focus === typing;
  }

  return event => {
    if (event.isComposing || !gameHasTheKeys()) return;
    if (leavesTheGame(event)) {
      event.preventDefault();
      muteSwitch.focus();
      return;
    }
    if (field.editedBy(event)) return;
    const ascii = typographicForm(event);
    if (ascii) {
      event.preventDefault();
      Array.from(ascii).forEach(keys.typeCharacter);
      return;
    }
    if (!keys.pressKey(event.code, event.key, modifiersHeld(event))) return;
    event.preventDefault();
    field.followKey(event.key);
  };
}

// The mute switch clicked or tapped gives the keys back to the game at once;
// reached by Tab, it keeps them, as the keyboard left the game for it.
export function giveKeysBackOnClick(muteSwitch, room) {
  let byPointer = false;
  muteSwitch.closest('label').addEventListener('pointerdown', () => { byPointer = true; });
  muteSwitch.addEventListener('change', () => {
    if (byPointer) room.focus({preventScroll: true});
    byPointer = false;
  });
}
