'use strict';
// What the page's tests and its benchmark share: a static file server on
// loopback, and headless Chromium (Debian's chromium-headless-shell or
// chromium, or the one TEMPCONV_CHROMIUM names) driven by puppeteer-core,
// which web/package-lock.json pins and which downloads no browser.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { createRequire } = require('module');

const webFolder = path.join(__dirname, '..', '..', 'web');
const puppeteer = createRequire(path.join(webFolder, 'package.json'))('puppeteer-core');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the files of `folder` as any static server would; resolves to
// { url, close() }. `delays` holds milliseconds by file name, for a file
// that arrives late, as over a slow network.
function serve(folder, { delays = {} } = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(folder, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    setTimeout(() => {
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(response);
    }, delays[path.basename(file)] || 0);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

function findChromium() {
  if (process.env.TEMPCONV_CHROMIUM) return process.env.TEMPCONV_CHROMIUM;
  for (const name of ['chromium-headless-shell', 'chromium', 'chromium-browser', 'google-chrome']) {
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no Chromium found: install chromium-headless-shell or set TEMPCONV_CHROMIUM');
}

// The flags keep the browser off the network (this machine has none) and
// out of the user's profile; --no-sandbox only where Chromium refuses to
// start without it, as root.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tempconv-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: 'shell', args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

module.exports = { serve, launch, findChromium };
