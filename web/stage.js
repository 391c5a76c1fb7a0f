'use strict';
// node stage.js <web folder> <build folder> <version>
// After the link: lays out the page in <build>/site and the npm package's
// folder in <build>/npm (the program's target put node_host.js beside the
// build's tempconv.js).
const fs = require('fs');
const path = require('path');

const [web, build, version] = process.argv.slice(2);
const copy = (from, to) => {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(from, to);
};

// The page. tempconv.wasm is fetched when the page is served; opened from
// disk, where a page may not fetch, the same bytes come from a script.
const site = path.join(build, 'site');
fs.rmSync(site, { recursive: true, force: true });
// The page's own files: comments and indentation are for the sources, and
// what the page downloads leaves out the lines that are only a comment
// (// in scripts, /* */ in the style sheet) and the indentation.
const bare = (...names) => `${names.map((name) => fs.readFileSync(path.join(web, name), 'utf8')).join('')
  .split('\n').map((line) => line.trim())
  .filter((line) => line !== '' && !line.startsWith('//') && !/^\/\*.*\*\/$/.test(line)).join('\n')}\n`;
// A style sheet's rules, also without the space after a property's colon,
// the line breaks after ; { } and , and the ; before a } (none of which a
// rule needs).
const compactCss = (css) => `${css.split('\n').map((line) => line.trim()).filter((line) => line !== '')
  .map((line) => line.replace(/^(-?[a-z-]+): (.*;)$/, '$1:$2').replace(/ \{$/, '{'))
  .map((line) => (/[;{},]$/.test(line) ? line : `${line}\n`)).join('').replace(/;\}/g, '}')}\n`;
fs.mkdirSync(site, { recursive: true });
fs.writeFileSync(path.join(site, 'index.html'), bare('index.html'));
fs.writeFileSync(path.join(site, 'page.css'), compactCss(bare('page.css')));
// The page's own code in one script: one request and one parse fewer
// before the first prompt.
fs.writeFileSync(path.join(site, 'page.js'), bare('page_host.js', 'page.js'));
for (const name of ['tempconv.js', 'tempconv.wasm']) copy(path.join(build, name), path.join(site, name));
const wasm = fs.readFileSync(path.join(build, 'tempconv.wasm'));
fs.writeFileSync(path.join(site, 'tempconv-wasm.js'),
  `// tempconv.wasm for a page opened from disk\nvar tempconvWasmBase64 = "${wasm.toString('base64')}";\n`);
const xterm = path.join(web, 'node_modules', '@xterm', 'xterm');
copy(path.join(xterm, 'lib', 'xterm.js'), path.join(site, 'xterm.js'));
// Its style sheet: its licence (its lines without indentation), then its
// rules without comments, compacted as the page's own.
const xtermCss = fs.readFileSync(path.join(xterm, 'css', 'xterm.css'), 'utf8');
const licenceEnd = xtermCss.startsWith('/*') ? xtermCss.indexOf('*/') + 2 : 0;
const licence = xtermCss.slice(0, licenceEnd).split('\n').map((line) => line.trim()).join('\n');
fs.writeFileSync(path.join(site, 'xterm.css'), `${licence}\n` +
  compactCss(xtermCss.slice(licenceEnd).replace(/\/\*[\s\S]*?\*\//g, '')));
copy(path.join(xterm, 'LICENSE'), path.join(site, 'xterm-LICENSE.txt'));

// The npm package: the module, the node host and the command.
const npm = path.join(build, 'npm');
fs.rmSync(npm, { recursive: true, force: true });
const manifest = JSON.parse(fs.readFileSync(path.join(web, 'npm', 'package.json'), 'utf8'));
manifest.version = version;
fs.mkdirSync(npm, { recursive: true });
fs.writeFileSync(path.join(npm, 'package.json'), `${JSON.stringify(manifest, null, 2)}\n`);
copy(path.join(web, 'npm', 'tempconv'), path.join(npm, 'bin', 'tempconv'));
fs.chmodSync(path.join(npm, 'bin', 'tempconv'), 0o755);
copy(path.join(web, 'npm', 'README.md'), path.join(npm, 'README.md'));
copy(path.join(web, '..', 'LICENSE'), path.join(npm, 'LICENSE'));
for (const name of ['tempconv.js', 'tempconv.wasm', 'node_host.js']) {
  copy(path.join(build, name), path.join(npm, name));
}
