// Playwright's names of keys as WebDriver's key actions press them: the
// values that WebDriver gives a key without a character of its own (the
// table of its standard's keyboard actions), each giving the browser the
// key's KeyboardEvent.key and .code, and the character itself for a key
// that types one. A chord ("Control+KeyC") is its keys pressed in order and
// let go in the reverse order.
const named = {
  Cancel: '\uE001', Help: '\uE002', Backspace: '\uE003', Tab: '\uE004', Clear: '\uE005', Enter: '\uE006', NumpadEnter: '\uE007',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Pause: '\uE00B', Escape: '\uE00C', Space: ' ',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', Meta: '\uE03D',
  F1: '\uE031', F2: '\uE032', F3: '\uE033', F4: '\uE034', F5: '\uE035', F6: '\uE036', F7: '\uE037', F8: '\uE038',
  F9: '\uE039', F10: '\uE03A', F11: '\uE03B', F12: '\uE03C',
};
// The keypad's keys by code: with Num Lock its digits, without it the
// named keys that WebDriver gives the keypad's codes.
const keypadDigits = Object.fromEntries([...'0123456789'].map((d, i) => [d, String.fromCharCode(0xE01A + i)]));
const keypadNamed = {
  Numpad9: {PageUp: '\uE054'}, Numpad3: {PageDown: '\uE055'}, Numpad1: {End: '\uE056'}, Numpad7: {Home: '\uE057'},
  Numpad4: {ArrowLeft: '\uE058'}, Numpad8: {ArrowUp: '\uE059'}, Numpad6: {ArrowRight: '\uE05A'},
  Numpad2: {ArrowDown: '\uE05B'}, Numpad0: {Insert: '\uE05C'}, NumpadDecimal: {Delete: '\uE05D'},
};
// The US layout's codes of the keys that type a character.
const codeCharacters = {
  Backquote: '`', Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\', Semicolon: ';',
  Quote: '\'', Comma: ',', Period: '.', Slash: '/',
};

function valueOf(name, shifted) {
  if (named[name]) return named[name];
  if (/^Key[A-Z]$/.test(name)) return shifted ? name[3] : name[3].toLowerCase();
  if (/^Digit[0-9]$/.test(name)) return name[5];
  if (codeCharacters[name]) return codeCharacters[name];
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key for ${name}`);
}

// The WebDriver values of a Playwright key name, or of an object of a
// KeyboardEvent's key and code (a key that Playwright's US layout lacks).
export function keyChord(key) {
  if (typeof key !== 'string') return keyOfCode(key);
  const parts = key === '+' ? ['+'] : key.split('+');
  const shifted = parts.includes('Shift');
  return parts.map(part => valueOf(part, shifted));
}

// WebDriver chooses the code from the value: the keypad's codes have values
// of their own, and a character that no US key types comes with the code
// the browser gives it (none), which the test is told of.
function keyOfCode({key, code, shift}) {
  const keypad = code.startsWith('Numpad') ? (keypadNamed[code]?.[key] ?? keypadDigits[key]) : undefined;
  const value = keypad ?? key;
  if ([...value].length !== 1) throw new Error(`no WebDriver key for ${key} on ${code}`);
  return shift ? [named.Shift, value] : [value];
}
