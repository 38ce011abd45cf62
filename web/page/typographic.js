// Typographic punctuation where a PC keyboard had only ASCII: a phone's
// keyboard types smart quotes, dashes and the ellipsis, and so does a Mac's
// Option key. Each is typed as the PC would have typed it.

const ASCII_FORMS = {
  '\u2018': "'", '\u2019': "'", '\u201a': "'", '\u201b': "'", '\u2032': "'",
  '\u201c': '"', '\u201d': '"', '\u201e': '"', '\u201f': '"', '\u2033': '"',
  '\u2010': '-', '\u2011': '-', '\u2012': '-', '\u2013': '-', '\u2014': '-', '\u2015': '-', '\u2212': '-',
  '\u2026': '...',
};
const TYPOGRAPHIC = new RegExp('[' + Object.keys(ASCII_FORMS).join('') + ']', 'g');

// The ASCII form of a key that types typographic punctuation, or null.
export function asciiFormOf(key) {
  return Object.prototype.hasOwnProperty.call(ASCII_FORMS, key) ? ASCII_FORMS[key] : null;
}

export function asTypedOnPc(text) {
  return text.normalize('NFC').replace(TYPOGRAPHIC, character => ASCII_FORMS[character]);
}
