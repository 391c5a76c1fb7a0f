'use strict';
// node bench/web.js [build-wasm] [rounds]
// The wasm32 build's figures for docs/performance.md, each ratio from one
// run, the two sides alternating:
//   - sizes of what the page and the npm package download, raw and gzip -9;
//   - the first prompt on screen: from the start of navigation to the
//     first animation frame (xterm.js paints in animation frames) at which
//     the terminal holds "Enter the temperature=", for the page against the
//     same page showing that text in xterm.js without the program
//     (bench/web_fixed_text.html); headless Chromium, served from loopback,
//     warm cache, median of the rounds. (The page's text for screen
//     readers follows a tenth of a second later.)
//   - one node run of the program (`printf '37\n1\n' | node tempconv.js`)
//     against `node -e 0`, median of the rounds.
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { launch, serve } = require('../tests/web/browser.js');

const build = path.resolve(process.argv[2] || 'build-wasm');
const rounds = Number(process.argv[3] || 21);
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) * q)];
const median = (values) => quantile(values, 0.5);
// The two sides of each round ran next to each other, so their ratio sees
// the same machine; the median of those ratios, and its quartiles.
const ratios = (a, b) => {
  const each = a.map((value, i) => value / b[i]);
  return `ratio ${median(each).toFixed(2)} (quartiles ${quantile(each, 0.25).toFixed(2)}–${quantile(each, 0.75).toFixed(2)})`;
};
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

function sizes() {
  const site = path.join(build, 'site');
  console.log('| file | raw | gzip -9 |\n|---|---:|---:|');
  for (const name of ['tempconv.wasm', 'tempconv.js', 'page.js', 'index.html', 'page.css', 'xterm.js',
    'xterm.css', 'tempconv-wasm.js']) {
    const bytes = fs.readFileSync(path.join(site, name));
    console.log(`| ${name} | ${kib(bytes.length)} | ${kib(zlib.gzipSync(bytes, { level: 9 }).length)} |`);
  }
  const nodeHost = fs.readFileSync(path.join(build, 'node_host.js'));
  console.log(`| node_host.js (npm) | ${kib(nodeHost.length)} | ${kib(zlib.gzipSync(nodeHost, { level: 9 }).length)} |`);
}

// Milliseconds from the start of navigation to the frame that shows the prompt.
async function firstPrompt(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const check = (now) => {
      const term = window.tempconvPage?.term || window.term;
      const line = term?.buffer.active.getLine(0)?.translateToString(true) || '';
      if (line.includes('Enter the temperature=')) {
        window.firstPromptAt = now;
      } else {
        requestAnimationFrame(check);
      }
    };
    requestAnimationFrame(check);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.firstPromptAt !== undefined, { polling: 'raf' });
  const at = await page.evaluate(() => window.firstPromptAt);
  await page.close();
  return at;
}

async function pageFigures() {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'tempconv-bench-site-'));
  fs.cpSync(path.join(build, 'site'), site, { recursive: true });
  fs.copyFileSync(path.join(__dirname, 'web_fixed_text.html'), path.join(site, 'fixed.html'));
  const server = await serve(site);
  const browser = await launch();
  const program = [];
  const fixed = [];
  try {
    await firstPrompt(browser, server.url);  // warm the cache and the compiler
    await firstPrompt(browser, `${server.url}fixed.html`);
    for (let i = 0; i < rounds; ++i) {
      program.push(await firstPrompt(browser, server.url));
      fixed.push(await firstPrompt(browser, `${server.url}fixed.html`));
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(site, { recursive: true, force: true });
  }
  const p = median(program);
  const f = median(fixed);
  console.log(`\nfirst prompt on screen (median of ${rounds}): page ${p.toFixed(1)} ms, ` +
    `fixed text in xterm.js ${f.toFixed(1)} ms, ${ratios(program, fixed)}`);
}

function nodeFigures() {
  const time = (args, input) => {
    const began = process.hrtime.bigint();
    // Output to /dev/null opened write-only, as a shell's > does: node's
    // 'ignore' opens it read-write, which the node host takes for a closed
    // handle (web/node_host.js).
    const sink = fs.openSync(os.devNull, 'w');
    const run = spawnSync(process.execPath, args, { input, stdio: ['pipe', sink, sink] });
    fs.closeSync(sink);
    if (run.status !== 0) throw new Error(`node ${args.join(' ')}: status ${run.status}`);
    return Number(process.hrtime.bigint() - began) / 1e6;
  };
  const program = [];
  const floor = [];
  const script = path.join(build, 'tempconv.js');
  time([script], '37\n1\n');
  for (let i = 0; i < rounds; ++i) {
    program.push(time([script], '37\n1\n'));
    floor.push(time(['-e', '0'], ''));
  }
  const p = median(program);
  const f = median(floor);
  console.log(`one node run (median of ${rounds}): tempconv.js ${p.toFixed(1)} ms, node -e 0 ${f.toFixed(1)} ms, ` +
    `${ratios(program, floor)}`);
}

(async () => {
  sizes();
  await pageFigures();
  nodeFigures();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
