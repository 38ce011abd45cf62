// Joins the page's ES modules, the game's runtime and its first frame into
// the scripts that the page holds: each module becomes a closure of its
// own, in an order where every module comes after those it imports, and
// hands on only what it exports; a script declares no name outside itself.
// The build stops at a cycle of imports, at a name imported that its module
// does not export, at an export that could change after it is imported
// (`export let`), and at a file of the page's folder that no script's
// modules import.
//   node join_page.mjs OUT:ENTRY [OUT:ENTRY ...] [SPECIFIER=FILE ...]
// Each OUT:ENTRY joins a script into OUT from its first module, ENTRY, of
// the page's folder; each SPECIFIER=FILE names a built module (emscripten's
// runtime, the first frame) that a bare import of SPECIFIER stands for,
// taken as it is. The page's own modules lose their comment lines, blank
// lines and indents, so a string of theirs never runs across lines.
import {readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {basename, dirname, join, resolve} from 'node:path';

// Quotes as escapes (\x22, \x27, \x60), so that no reader of this file takes them for a string's.
const importStatement = /^import\s+(?:\{([^}]*)\}|([\w$]+))\s+from\s+[\x22\x27]([^\x22\x27]+)[\x22\x27];/;
const leadingBlank = /^(?:\s+|\/\/[^\n]*)/;
const exportDeclaration = /^export\s+(?:async\s+)?(?:function\*?|const|class)\s+([\w$]+)/;
const exportDefault = /^export default ([\w$]+);$/;

function fail(message) {
  throw new Error(`join_page: ${message}`);
}

// `a, b as c` as pairs of the name exported and the name it is known by here.
function importedNames(list) {
  return list.split(',').map(item => item.trim()).filter(Boolean).map(item => {
    const [exported, local = exported] = item.split(/\s+as\s+/);
    return {exported, local};
  });
}

// The import statements at the top of a module, and the rest of it.
function splitImports(source, file) {
  const imports = [];
  let rest = source;
  for (;;) {
    const blank = rest.match(leadingBlank);
    if (blank) {
      rest = rest.slice(blank[0].length);
      continue;
    }
    const statement = rest.match(importStatement);
    if (!statement) break;
    const [whole, named, defaultName, specifier] = statement;
    imports.push({specifier, names: named !== undefined ? importedNames(named) : [{exported: 'default', local: defaultName}]});
    rest = rest.slice(whole.length);
  }
  if (/^import[\s{]/m.test(rest)) fail(`${file}: an import below the top of the module`);
  return {imports, body: rest};
}

// The names a module exports, and its body without the word `export`.
function splitExports(body, file) {
  const exports = [];
  const lines = body.split('\n').map(line => {
    if (!line.startsWith('export')) return line;
    const declaration = line.match(exportDeclaration);
    if (declaration) {
      exports.push({exported: declaration[1], local: declaration[1]});
      return line.slice('export '.length);
    }
    const fallback = line.match(exportDefault);
    if (fallback) {
      exports.push({exported: 'default', local: fallback[1]});
      return '';
    }
    return fail(`${file}: an export this join does not take (export let or var could change after its import): ${line}`);
  });
  return {exports, body: lines.join('\n')};
}

// The page's own code without what a browser never reads: comment lines, blank lines and indents.
function withoutComments(body, file) {
  return body.split('\n').map(line => line.trim()).filter(line => {
    if ((line.match(/\x60/g) || []).length % 2 !== 0) fail(`${file}: a template literal across lines: ${line}`);
    return line !== '' && !line.startsWith('//');
  }).join('\n');
}

function readModule(file, verbatim) {
  const source = readFileSync(file, 'utf8');
  const {imports, body} = splitImports(source, file);
  const exported = splitExports(body, file);
  return {file, imports, exports: exported.exports, body: verbatim ? exported.body : withoutComments(exported.body, file)};
}

// Every module the entry reaches, each after those it imports.
function modulesInOrder(entry, builtModules) {
  const order = [];
  const state = new Map();  // file: 'joining' while its imports are being joined, then 'joined'
  const modules = new Map();
  function visit(file, path) {
    if (state.get(file) === 'joined') return modules.get(file);
    if (state.get(file) === 'joining') fail(`a cycle of imports: ${[...path, file].map(f => basename(f)).join(' -> ')}`);
    state.set(file, 'joining');
    const module = readModule(file, [...builtModules.values()].includes(file));
    modules.set(file, module);
    module.imported = module.imports.map(({specifier, names}) => {
      const target = specifier.startsWith('.') ? resolve(dirname(file), specifier) : builtModules.get(specifier);
      if (!target) fail(`${file}: no module for '${specifier}'`);
      return {module: visit(target, [...path, file]), names, specifier};
    });
    state.set(file, 'joined');
    order.push(module);
    return module;
  }
  visit(entry, []);
  return order;
}

function checkImportedNames(order) {
  for (const module of order) {
    for (const {module: target, names, specifier} of module.imported) {
      const exported = new Set(target.exports.map(name => name.exported));
      for (const {exported: name} of names)
        if (!exported.has(name)) fail(`${module.file} imports ${name} from '${specifier}', which does not export it`);
    }
  }
}

function checkEveryFileJoined(folder, orders) {
  const joined = new Set(orders.flat().map(module => module.file));
  for (const name of readdirSync(folder).filter(name => name.endsWith('.js')))
    if (!joined.has(join(folder, name))) fail(`${join(folder, name)}: no module of the page imports it`);
}

const variableOf = module => 'module$' + basename(module.file).replace(/\W/g, '_');

// The names of an import or an export as destructuring and an object literal write them: `a, b: c`.
const pairs = names => names.map(({exported, local}) => (exported === local ? local : `${exported}: ${local}`)).join(', ');

// A module as a closure: its imports taken from the closures before it, its exports handed on.
function closureOf(module, isEntry) {
  const imports = module.imported.map(({module: target, names}) => `const {${pairs(names)}} = ${variableOf(target)};\n`);
  const exports = isEntry ? '' : `\nreturn {${pairs(module.exports)}};`;
  const closure = `(() => {\n${imports.join('')}${module.body}${exports}\n})();\n`;
  return isEntry ? closure : `const ${variableOf(module)} = ${closure}`;
}

const scriptArguments = process.argv.slice(2).filter(argument => !argument.includes('='));
const builtArguments = process.argv.slice(2).filter(argument => argument.includes('='));
if (scriptArguments.length === 0 || scriptArguments.some(argument => !argument.includes(':')))
  fail('usage: node join_page.mjs OUT:ENTRY [OUT:ENTRY ...] [SPECIFIER=FILE ...]');
const builtModules = new Map(builtArguments.map(argument => {
  const [specifier, file] = argument.split('=');
  return [specifier, resolve(file)];
}));
const scripts = scriptArguments.map(argument => {
  const [out, entry] = argument.split(':');
  return {out, entry: resolve(entry)};
});
const orders = scripts.map(({entry}) => modulesInOrder(entry, builtModules));
orders.forEach(checkImportedNames);
checkEveryFileJoined(dirname(scripts[0].entry), orders);
scripts.forEach(({out, entry}, i) =>
  writeFileSync(out, `{\n${orders[i].map(module => closureOf(module, module.file === entry)).join('')}}\n`));
