// The game's keys: a key event's code and key turned into a PC key by the
// game's own key table, or a character typed as text, and queued for the
// game's waits. The runtime is asked only once it is up: the page takes
// keys from then on.

// No modifier held: a key of the page's own, or one that a field's input stands for.
const NOTHING_HELD = {shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, altGraph: false};
// The room for a key's text in the game's memory, as UTF-8 with its closing zero.
const TEXT_BYTES = 64;

export function createKeys(runtime) {
  // PC keys pressed and not yet taken by the game.
  const queue = [];
  // Resolves the game's wait for a key.
  let waiter = null;

  // What `ask` answers of the texts, written into the game's memory for it.
  function askWithTexts(texts, ask) {
    const addresses = texts.map(text => {
      const address = runtime._malloc(TEXT_BYTES);
      runtime.stringToUTF8(text, address, TEXT_BYTES);
      return address;
    });
    try {
      return ask(...addresses);
    } finally {
      addresses.forEach(address => runtime._free(address));
    }
  }

  function queueKey(pc) {
    queue.push(pc);
    if (!waiter) return;
    const resolve = waiter;
    waiter = null;
    resolve();
  }

  return {
    // The game's key table decides: a key that gives a PC key is pressed for
    // the game, and the browser must not act on it (true); any other is left
    // to the browser. `held` tells the modifiers held, as a key event does.
    pressKey(code, key, held = NOTHING_HELD) {
      const pc = askWithTexts([code, key], (codeText, keyText) => runtime._zuba_key(
          codeText, keyText, held.shiftKey, held.ctrlKey, held.altKey, held.metaKey, held.altGraph));
      if (pc < 0) return false;
      queueKey(pc);
      return true;
    },
    // Types a character given as text, not by a key: whether the game takes
    // it, or refuses it with a beep.
    typeCharacter(character) {
      const pc = askWithTexts([character], text => runtime._zuba_typed_key(text));
      queueKey(pc);
      return pc !== runtime._zuba_refused_key();
    },
    // The most characters a typed line holds.
    lineCapacity: () => runtime._zuba_line_capacity(),
    nextKey: () => (queue.length ? queue.shift() : -1),
    awaitKey: () => (queue.length ? Promise.resolve() : new Promise(resolve => { waiter = resolve; })),
  };
}
