'use strict';
// The page in headless Chromium, typed at as a person would: each test
// reads the terminal's text from the DOM (xterm.js's screen-reader rows)
// and compares every byte the program wrote with the native program's
// bytes for the same input.
//
//   TEMPCONV_SITE=build-wasm/site TEMPCONV_NATIVE=build/tempconv node --test tests/web/
const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const path = require('path');
const { after, before, test } = require('node:test');
const { launch, serve } = require('./browser.js');

const site = path.resolve(process.env.TEMPCONV_SITE || 'build-wasm/site');
const native = path.resolve(process.env.TEMPCONV_NATIVE || 'build/tempconv');

let browser;
let server;
before(async () => {
  server = await serve(site);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// The native program on `input` through a file-like pipe: its bytes and status.
function nativeRun(input) {
  const run = spawnSync(native, [], { input });
  return { stdout: run.stdout, stderr: run.stderr, status: run.status };
}

async function openPage(url = server.url) {
  const page = await browser.newPage();
  await page.goto(url);
  await waitForStatus(page, 'Running.');
  await waitForScreen(page, (rows) => rows[0] === 'Enter the temperature=');
  return page;
}

// The terminal's rows as the DOM holds them (xterm.js's screen-reader
// rows), trailing blanks cut, once the terminal has taken every byte
// written so far and its DOM rows have caught up with them.
async function screenRows(page) {
  await page.evaluate(() => new Promise((resolve) => window.tempconvPage.term.write('', resolve)));
  await page.waitForFunction(() => {
    const term = window.tempconvPage.term;
    const buffer = term.buffer.active;
    const rows = document.querySelectorAll('.xterm-accessibility-tree > div');
    if (rows.length < term.rows) return false;
    for (let i = 0; i < term.rows; ++i) {
      const line = buffer.getLine(buffer.viewportY + i).translateToString(true);
      if (rows[i].textContent.replace(/[\s\u00a0]+$/, '') !== line.replace(/\s+$/, '')) return false;
    }
    return true;
  }, { polling: 'raf' });
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('.xterm-accessibility-tree > div'), (row) =>
      row.textContent.replace(/[\s\u00a0]+$/, '')));
}

// Waits until the rows pass `check`, and returns them.
async function waitForScreen(page, check) {
  for (;;) {
    const rows = await screenRows(page);
    if (check(rows)) return rows;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

function waitForStatus(page, text) {
  return page.waitForFunction((t) => document.getElementById('status').textContent.startsWith(t),
    { polling: 'mutation' }, text);
}

// Every byte run `index` (0 for the first) wrote to handle `fd`.
async function written(page, index, fd) {
  const bytes = await page.evaluate((i, f) =>
    window.tempconvPage.runs[i].host.written[f].flatMap((chunk) => Array.from(chunk)), index, fd);
  return Buffer.from(bytes);
}

async function runStatus(page, index) {
  await page.waitForFunction((i) => window.tempconvPage.runs[i]?.done === true, { polling: 'mutation' }, index);
  return page.evaluate((i) => window.tempconvPage.runs[i].status, index);
}

async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function expectSameAsNative(page, index, input, status) {
  const expected = nativeRun(input);
  assert.equal(expected.status, status, `native status for ${JSON.stringify(input)}`);
  assert.equal(await runStatus(page, index), status);
  assert.deepEqual(await written(page, index, 1), expected.stdout);
  assert.deepEqual(await written(page, index, 2), expected.stderr);
}

test('the terminal has the focus, the screen is cleared first, the title says what it is', async () => {
  const page = await openPage();
  assert.ok(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')));
  assert.match(await page.title(), /tempconv/);
  assert.match(await page.$eval('#about', (e) => e.textContent), /WebAssembly/);
  const screen = await page.evaluate(() => window.tempconvPage.runs[0].host.written.screen.flatMap((c) => Array.from(c)));
  assert.deepEqual(Buffer.from(screen), Buffer.from('\x1b[H\x1b[2J\r'));
  await page.close();
});

test('a dialogue typed: echoed, converted, and the key that ends it is not echoed', async () => {
  const page = await openPage();
  await typeLine(page, '37');
  await typeLine(page, '1');
  await waitForStatus(page, 'Waiting for one key.');
  await page.keyboard.type('q');
  await expectSameAsNative(page, 0, '37\n1\n', 0);
  const rows = await waitForScreen(page, (r) => r[3].startsWith('[Exit status 0'));
  assert.deepEqual(rows.slice(0, 3), ['Enter the temperature=37', 'Choose a value 1 or 2=1', 'Faranheit=98.599998']);
  assert.ok(!rows.join('\n').includes('q'), 'the key of the wait is not shown');
  await page.close();
});

test('Backspace and Ctrl-U edit the line before Enter hands it over', async () => {
  const page = await openPage();
  await page.keyboard.type('12');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyU');
  await page.keyboard.up('Control');
  await page.keyboard.type('9x');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await typeLine(page, '212');
  await typeLine(page, '2');
  await waitForStatus(page, 'Waiting for one key.');
  await page.keyboard.press('Enter');
  await expectSameAsNative(page, 0, '212\n2\n', 0);
  const rows = await screenRows(page);
  assert.deepEqual(rows.slice(0, 3), ['Enter the temperature=212', 'Choose a value 1 or 2=2', 'Celsius=100']);
  await page.close();
});

test('an overflow ends the run with the report and status 3, without the key wait', async () => {
  const page = await openPage();
  await typeLine(page, '3.79e37');
  await typeLine(page, '1');
  await expectSameAsNative(page, 0, '3.79e37\n1\n', 3);
  const rows = await screenRows(page);
  assert.deepEqual(rows.slice(1, 4),
    ['Choose a value 1 or 2=1', 'Floating point error: Overflow.', 'Abnormal program termination']);
  await page.close();
});

test('a bad number: no result, the key wait, status 1', async () => {
  const page = await openPage();
  await typeLine(page, 'abc');
  await waitForStatus(page, 'Waiting for one key.');
  await page.keyboard.type('x');
  await expectSameAsNative(page, 0, 'abc\n', 1);
  const rows = await screenRows(page);
  assert.deepEqual(rows.slice(0, 2), ['Enter the temperature=abc', 'Choose a value 1 or 2=']);
  await page.close();
});

test('run again, by Enter and by the button: a fresh run on a cleared screen', async () => {
  const page = await openPage();
  await typeLine(page, '37');
  await typeLine(page, '1');
  await waitForStatus(page, 'Waiting for one key.');
  await page.keyboard.type('k');
  assert.equal(await runStatus(page, 0), 0);
  assert.ok(await page.$eval('#again', (b) => !b.hidden));
  await page.keyboard.press('Enter');
  await waitForStatus(page, 'Running.');
  await waitForScreen(page, (rows) => rows[0] === 'Enter the temperature=' && rows[1] === '');
  await typeLine(page, '-40');
  await typeLine(page, '2');
  await waitForStatus(page, 'Waiting for one key.');
  await page.keyboard.type(' ');
  await expectSameAsNative(page, 1, '-40\n2\n', 0);
  await page.click('#again');
  await waitForStatus(page, 'Running.');
  await typeLine(page, '98.6');
  await typeLine(page, '2');
  await waitForStatus(page, 'Waiting for one key.');
  await page.keyboard.type('z');
  await expectSameAsNative(page, 2, '98.6\n2\n', 0);
  await page.close();
});

test('opened from disk, the page runs too', async () => {
  const page = await openPage(`file://${path.join(site, 'index.html')}`);
  await typeLine(page, '100');
  await typeLine(page, '1');
  await waitForStatus(page, 'Waiting for one key.');
  await page.keyboard.type('y');
  await expectSameAsNative(page, 0, '100\n1\n', 0);
  await page.close();
});
