// A touch screen's taps: the page's own keys, and the screen itself.

// A tap on the page's keys leaves the focus where it was, so that the system
// keyboard of a typed line stays up.
export function keepFocusOnTap(touchKeys) {
  touchKeys.addEventListener('mousedown', event => event.preventDefault());
}

// The listener of taps on the page's keys while the game runs: a tapped key
// is pressed for the game and typed into the field.
export function keyTapListener(keys, field) {
  return event => {
    const button = event.target.closest('button[data-code]');
    if (!button) return;
    event.preventDefault();
    keys.pressKey(button.dataset.code, button.dataset.key);
    field.takeTap(button.dataset.key);
    field.follow();
  };
}

// The listener of taps on the screen while the game runs: a tap brings up
// the keyboard while a line is typed; where the game waits for a key, it is
// a key (Enter: where any key goes on it goes on, and a menu drops it
// without a sound).
export function screenTapListener(keys, field, touchScreen) {
  return () => {
    if (!touchScreen) return;
    if (field.typesALine()) field.follow();
    else keys.pressKey('Enter', 'Enter');
  };
}
