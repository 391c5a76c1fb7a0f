'use strict';
// The page in headless Chromium, typed at as a person would: key by key,
// in bursts where a person types ahead, at a desktop's width, a phone's and
// at 200 % zoom. Each test reads the terminal's text from the DOM (the rows
// xterm.js draws), the accessibility tree where that is the point, and
// compares every byte the program wrote with the native program's bytes
// for the same input.
//
//   TEMPCONV_SITE=build-wasm/site TEMPCONV_NATIVE=build/tempconv node --test tests/web/
const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const path = require('path');
const { after, before, describe, test } = require('node:test');
const { launch, serve } = require('./browser.js');

const site = path.resolve(process.env.TEMPCONV_SITE || 'build-wasm/site');
const native = path.resolve(process.env.TEMPCONV_NATIVE || 'build/tempconv');
const axeScript = require.resolve('axe-core/axe.min.js', { paths: [path.join(__dirname, '..', '..', 'web')] });

// A person's typing: keys of one burst this far apart, and the pause after
// which a key is a new, deliberate one (longer than the page's burst gap).
const kTypingGap = 70;
const kDeliberatePause = 900;
const kWidths = {
  desktop: { width: 1024, height: 768 },
  phone: { width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  // A 1280 × 720 window at 200 % zoom.
  zoomed: { width: 640, height: 360, deviceScaleFactor: 2 },
};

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

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The native program on `input` through a file-like pipe: its bytes and status.
function nativeRun(input) {
  const run = spawnSync(native, [], { input });
  return { stdout: run.stdout, stderr: run.stderr, status: run.status };
}

async function newPage(viewport = kWidths.desktop) {
  const page = await browser.newPage();
  page.setDefaultTimeout(10000);
  await page.setViewport(viewport);
  return page;
}

async function openPage(url = server.url, viewport = kWidths.desktop) {
  const page = await newPage(viewport);
  await page.goto(url);
  await waitForStatus(page, 'Running.');
  await waitForScreen(page, (rows) => rows[0] === 'Enter the temperature=');
  return page;
}

// The terminal's rows as xterm.js draws them in the DOM, trailing blanks
// cut, once the page has handed on every key typed, the terminal has taken
// every byte written so far and its rows have caught up with them.
async function screenRows(page) {
  await page.waitForFunction(() => !window.tempconvPage.pending?.(), { polling: 'raf' });
  await page.evaluate(() => new Promise((resolve) => window.tempconvPage.term.write('', resolve)));
  await page.waitForFunction(() => {
    const term = window.tempconvPage.term;
    const buffer = term.buffer.active;
    const rows = document.querySelectorAll('.xterm-rows > div');
    if (rows.length < term.rows) return false;
    for (let i = 0; i < term.rows; ++i) {
      const line = buffer.getLine(buffer.viewportY + i).translateToString(true);
      if (rows[i].textContent.replace(/[\s\u00a0]+$/, '') !== line.replace(/\s+$/, '')) return false;
    }
    return true;
  }, { polling: 'raf' });
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('.xterm-rows > div'), (row) =>
      row.textContent.replace(/\u00a0/g, ' ').replace(/\s+$/, '')));
}

// Waits until the rows pass `check`, and returns them.
async function waitForScreen(page, check) {
  for (;;) {
    const rows = await screenRows(page);
    if (check(rows)) return rows;
    await sleep(10);
  }
}

function waitForStatus(page, text) {
  return page.waitForFunction((t) => document.getElementById('status').textContent.startsWith(t),
    { polling: 'mutation' }, text);
}

const statusText = (page) => page.$eval('#status', (e) => e.textContent);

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

const runCount = (page) => page.evaluate(() => window.tempconvPage.runs.length);

// Types `keys` key by key, kTypingGap apart: plain characters, "\r" for
// Enter, and {Name} for a named key ({Backspace}, {Tab}, {ArrowLeft}) or a
// control key ({Ctrl+W}).
async function typeKeys(page, keys) {
  for (const part of keys.split(/(\{[^}]+\})/).filter((p) => p !== '')) {
    const named = /^\{(Ctrl\+)?(.+)\}$/.exec(part);
    const presses = named ? [named] : Array.from(part, (ch) => [null, null, ch === '\r' ? 'Enter' : ch]);
    for (const [, ctrl, key] of presses) {
      if (ctrl) await page.keyboard.down('Control');
      await page.keyboard.press(ctrl ? `Key${key}` : key);
      if (ctrl) await page.keyboard.up('Control');
      await sleep(kTypingGap);
    }
  }
}

async function typeLine(page, text) {
  await typeKeys(page, `${text}\r`);
}

async function expectSameAsNative(page, index, input, status) {
  const expected = nativeRun(input);
  assert.equal(expected.status, status, `native status for ${JSON.stringify(input)}`);
  assert.equal(await runStatus(page, index), status);
  assert.deepEqual(await written(page, index, 1), expected.stdout);
  assert.deepEqual(await written(page, index, 2), expected.stderr);
}

// The accessibility tree in reading order: each node as "role: name".
async function accessibleNodes(page) {
  const nodes = [];
  const walk = (node) => {
    nodes.push({ role: node.role, name: node.name || '' });
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot({ interestingOnly: true }));
  return nodes;
}

// What axe-core finds on the page: the rules it sees broken, and those it
// could not decide (it reports an ARIA attribute its role does not allow
// among these).
async function axeFindings(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: axeScript });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
    });
    const list = (findings) => findings.map((f) => `${f.id}: ${f.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    return { violations: list(result.violations), undecided: list(result.incomplete) };
  });
}

// The tests run side by side, each in a page of its own: most of their time
// is a person's typing.
describe('the page', { concurrency: 4 }, () => {
  test('the terminal has the focus, the screen is cleared first, the title says what it is', async () => {
    const page = await openPage();
    assert.ok(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')));
    assert.match(await page.title(), /tempconv/);
    assert.match(await page.$eval('#about', (e) => e.textContent), /WebAssembly/);
    const screen = await page.evaluate(() => window.tempconvPage.runs[0].host.written.screen.flatMap((c) => Array.from(c)));
    assert.deepEqual(Buffer.from(screen), Buffer.from('\x1b[H\x1b[2J\r'));
    assert.deepEqual(await written(page, 0, 1), Buffer.from('Enter the temperature='));
    await page.close();
  });

  test('a dialogue typed: echoed, converted, and the key that ends it is not echoed', async () => {
    const page = await openPage();
    await typeLine(page, '37');
    await typeLine(page, '1');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, 'q');
    await expectSameAsNative(page, 0, '37\n1\n', 0);
    const rows = await screenRows(page);
    assert.deepEqual(rows.slice(0, 4), ['Enter the temperature=37', 'Choose a value 1 or 2=1', 'Faranheit=98.599998', '']);
    assert.ok(!rows.join('\n').includes('q'), 'the key of the wait is not shown');
    assert.match(await statusText(page), /^Exit status 0 \(.*\)\. Press Enter or the button to run it again\.$/);
    await page.close();
  });

  test('Backspace and Ctrl-U edit the line before Enter hands it over', async () => {
    const page = await openPage();
    await typeKeys(page, '12{Ctrl+U}9x{Backspace}{Backspace}');
    await typeLine(page, '212');
    await typeLine(page, '2');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, '\r');
    await expectSameAsNative(page, 0, '212\n2\n', 0);
    const rows = await screenRows(page);
    assert.deepEqual(rows.slice(0, 3), ['Enter the temperature=212', 'Choose a value 1 or 2=2', 'Celsius=100']);
    await page.close();
  });

  // Line editing as Linux's line discipline in canonical mode with echo:
  // what is typed at the first prompt, what the screen then shows on its
  // first rows, and the line the program reads. The 80-column terminal wraps
  // the 60 characters typed after the 22 of the prompt.
  const digits60 = `0.${'1234567890'.repeat(6).slice(0, 58)}`;
  const lineEditing = [
    {
      name: 'Backspace across the wrapped line takes the erased digits off the screen',
      keys: `${digits60}${'{Backspace}'.repeat(10)}`,
      rows: [`Enter the temperature=${digits60.slice(0, 50)}`, ''],
      line: `${digits60.slice(0, 50)}\n`,
    },
    {
      name: 'Ctrl-U takes the whole wrapped line off the screen',
      keys: `${digits60}99{Ctrl+U}37`,
      rows: ['Enter the temperature=37', ''],
      line: '37\n',
    },
    {
      name: 'Ctrl-W erases the last word: back to the first letter or digit, then to the next other character',
      keys: '98.6 12{Ctrl+W}1',
      rows: ['Enter the temperature=98.6 1'],
      line: '98.6 1\n',
    },
    {
      name: 'Ctrl-W stops at a point or a sign, as Linux does',
      keys: '-40.5{Ctrl+W}{Ctrl+W}7',
      rows: ['Enter the temperature=-7'],
      line: '-7\n',
    },
    {
      name: 'Backspace after a tab goes back to where the tab began',
      keys: '45{Tab}{Backspace}2',
      rows: ['Enter the temperature=452'],
      line: '452\n',
    },
    {
      name: 'Backspace after a tab that follows a tab',
      keys: '4{Tab}{Tab}{Backspace}{Backspace}2',
      rows: ['Enter the temperature=42'],
      line: '42\n',
    },
    {
      name: 'a control key is text, echoed as ^X, and Backspace erases both cells',
      keys: '3{Ctrl+A}{Ctrl+B}{Backspace}',
      rows: ['Enter the temperature=3^A'],
      line: '3\x01\n',
    },
    {
      name: 'Ctrl-D hands over the line typed so far without a line end',
      keys: '3{Ctrl+D}7',
      rows: ['Enter the temperature=37'],
      line: '37\n',
    },
    {
      name: 'arrows, Home and Delete are ignored',
      keys: '3{ArrowLeft}{Home}{Delete}{ArrowUp}7',
      rows: ['Enter the temperature=37'],
      line: '37\n',
    },
  ];
  for (const c of lineEditing) {
    test(`line editing: ${c.name}`, async () => {
      const page = await openPage();
      await typeKeys(page, c.keys);
      assert.deepEqual((await screenRows(page)).slice(0, c.rows.length), c.rows);
      // Enter, the choice and the key; what follows an early end of the run
      // is ignored as keys typed past it are.
      await typeKeys(page, '\r1\rq');
      await expectSameAsNative(page, 0, `${c.line}1\n`, nativeRun(`${c.line}1\n`).status);
      await page.close();
    });
  }

  test('Ctrl-D on an empty line ends the input: no number, the key wait, status 1', async () => {
    const page = await openPage();
    await typeKeys(page, '{Ctrl+D}');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, 'q');
    await expectSameAsNative(page, 0, '', 1);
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
    await typeKeys(page, 'x');
    await expectSameAsNative(page, 0, 'abc\n', 1);
    const rows = await screenRows(page);
    assert.deepEqual(rows.slice(0, 2), ['Enter the temperature=abc', 'Choose a value 1 or 2=']);
    await page.close();
  });

  // Keys typed ahead in one burst with the key that ends the run: natively
  // the shell gets them after the end; here they must not start the next run
  // and wipe the result and the status. An Enter after a pause does.
  const burstsPastTheEnd = [
    { keys: 'abc\r1\r', input: 'abc\n', status: 1, rows: ['Enter the temperature=abc', 'Choose a value 1 or 2='] },
    { keys: '98.6 12\r2\r', input: '98.6 12\n', status: 0, rows: ['Enter the temperature=98.6 12', 'Choose a value 1 or 2='] },
    {
      keys: '37\r1\rq\r',
      input: '37\n1\n',
      status: 0,
      rows: ['Enter the temperature=37', 'Choose a value 1 or 2=1', 'Faranheit=98.599998'],
    },
  ];
  for (const c of burstsPastTheEnd) {
    test(`typed in one burst, ${JSON.stringify(c.keys)}: the end and status ${c.status} stay until Enter after a pause`,
      async () => {
        const page = await openPage();
        await typeKeys(page, c.keys);
        await expectSameAsNative(page, 0, c.input, c.status);
        await sleep(kDeliberatePause);
        assert.equal(await runCount(page), 1, 'no second run');
        assert.ok((await statusText(page)).startsWith(`Exit status ${c.status} (`));
        assert.deepEqual((await screenRows(page)).slice(0, c.rows.length), c.rows);
        await typeKeys(page, '\r');
        await waitForStatus(page, 'Running.');
        assert.equal(await runCount(page), 2);
        await waitForScreen(page, (rows) => rows[0] === 'Enter the temperature=' && rows[1] === '');
        await page.close();
      });
  }

  test('run again, by Enter and by the button: a fresh run on a cleared screen', async () => {
    const page = await openPage();
    await typeLine(page, '37');
    await typeLine(page, '1');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, 'k');
    assert.equal(await runStatus(page, 0), 0);
    assert.ok(await page.$eval('#again', (b) => !b.hidden));
    await sleep(kDeliberatePause);
    await typeKeys(page, '\r');
    await waitForStatus(page, 'Running.');
    await waitForScreen(page, (rows) => rows[0] === 'Enter the temperature=' && rows[1] === '');
    await typeLine(page, '-40');
    await typeLine(page, '2');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, ' ');
    await expectSameAsNative(page, 1, '-40\n2\n', 0);
    await page.click('#again');
    await waitForStatus(page, 'Running.');
    await typeLine(page, '98.6');
    await typeLine(page, '2');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, 'z');
    await expectSameAsNative(page, 2, '98.6\n2\n', 0);
    assert.deepEqual(await page.evaluate(() => window.tempconvPage.runs.map((r) => r.status)), [0, 0, 0]);
    await page.close();
  });

  // Keys typed while the page loads, on a slow network: before the terminal
  // is there (xterm.js late), and before the program is (its module late).
  for (const late of ['xterm.js', 'tempconv.wasm']) {
    test(`keys typed before the program runs (${late} arrives late) are kept and read in order`, async () => {
      const slow = await serve(site, { delays: { [late]: 3000 } });
      const page = await newPage();
      const loaded = page.goto(slow.url);
      await page.waitForSelector('#status');
      assert.equal(await statusText(page), 'Loading.');
      await typeKeys(page, '37\r1\r');
      assert.equal(await statusText(page), 'Loading.');
      await loaded;
      await waitForStatus(page, 'Waiting for one key.');
      await typeKeys(page, 'q');
      await expectSameAsNative(page, 0, '37\n1\n', 0);
      const rows = await screenRows(page);
      assert.deepEqual(rows.slice(0, 3), ['Enter the temperature=37', 'Choose a value 1 or 2=1', 'Faranheit=98.599998']);
      await page.close();
      slow.close();
    });
  }

  // A number longer than the phone's terminal is wide; the program writes no
  // line end, the terminal wraps it at its own width.
  const pi60 = '3.1415926535897932384626433832795028841971693993751058209749';
  for (const [name, viewport] of [['at 375 px', kWidths.phone], ['at 200 % zoom', kWidths.zoomed]]) {
    test(`${name}: no sideways scrolling, the terminal as wide as the page, wrapped where it ends`, async () => {
      const page = await openPage(server.url, viewport);
      const cols = await page.evaluate(() => window.tempconvPage.term.cols);
      assert.ok(cols < 80 && cols >= 30, `${cols} columns`);
      await typeLine(page, pi60);
      await typeLine(page, '1');
      await typeKeys(page, 'q');
      await expectSameAsNative(page, 0, `${pi60}\n1\n`, 0);
      const typed = `Enter the temperature=${pi60}`;
      const wrapped = typed.match(new RegExp(`.{1,${cols}}`, 'g'));
      const rows = await screenRows(page);
      assert.deepEqual(rows.slice(0, wrapped.length + 1), [...wrapped, 'Choose a value 1 or 2=1']);
      const fits = await page.evaluate(() => {
        const right = (selector) => document.querySelector(selector).getBoundingClientRect().right;
        const status = document.getElementById('status');
        return {
          page: document.documentElement.scrollWidth <= window.innerWidth,
          terminal: right('#terminal') <= window.innerWidth,
          status: right('#status') <= window.innerWidth && status.scrollWidth <= status.clientWidth,
          button: right('#again') <= window.innerWidth,
        };
      });
      assert.deepEqual(fits, { page: true, terminal: true, status: true, button: true });
      await page.close();
    });
  }

  test('the terminal takes the new width when the window changes, keeps at most 80 columns, and erases still',
    async () => {
      const page = await openPage(server.url, kWidths.desktop);
      assert.equal(await page.evaluate(() => window.tempconvPage.term.cols), 80);
      await typeKeys(page, digits60);
      // Narrowed as a window is (a phone's viewport would reload the page).
      await page.setViewport({ width: 375, height: 667 });
      await page.waitForFunction(() => window.tempconvPage.term.cols < 80);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      await typeKeys(page, '{Backspace}'.repeat(10));
      const cols = await page.evaluate(() => window.tempconvPage.term.cols);
      const wrapped = `Enter the temperature=${digits60.slice(0, 50)}`.match(new RegExp(`.{1,${cols}}`, 'g'));
      assert.deepEqual((await screenRows(page)).slice(0, wrapped.length + 1), [...wrapped, '']);
      await typeKeys(page, '\r1\rq');
      await expectSameAsNative(page, 0, `${digits60.slice(0, 50)}\n1\n`, 0);
      await page.close();
    });

  // What a screen reader reads: the dialogue as lines of text in order, the
  // end after them, and nothing blank; the end announced once, by the status.
  for (const [name, viewport] of [['at 1024 px', kWidths.desktop], ['at 375 px', kWidths.phone]]) {
    test(`${name}, a screen reader reads the dialogue in order, no blank item, no word cut, the end once`,
      async () => {
        const page = await newPage(viewport);
        await page.evaluateOnNewDocument(() => {
          // Each change of the text of a live region: what would be announced.
          window.announced = [];
          const live = '[aria-live]:not([aria-live="off"]), [role="status"], [role="alert"], [role="log"]';
          new MutationObserver((records) => {
            for (const record of records) {
              const target = record.target.nodeType === Node.ELEMENT_NODE ? record.target : record.target.parentElement;
              const region = target?.closest(live);
              if (region) window.announced.push(region.textContent);
            }
          }).observe(document, { subtree: true, childList: true, characterData: true });
        });
        await page.goto(server.url);
        await waitForStatus(page, 'Running.');
        await typeLine(page, pi60);
        await typeLine(page, '1');
        await waitForStatus(page, 'Waiting for one key.');
        await typeKeys(page, 'q');
        await waitForStatus(page, 'Exit status 0');
        await sleep(1500);  // what a screen reader's tree may take to catch up
        const nodes = await accessibleNodes(page);
        const texts = nodes.filter((n) => n.role === 'StaticText').map((n) => n.name);
        const end = texts.findIndex((t) => t.startsWith('Exit status 0'));
        const dialogue = [`Enter the temperature=${pi60}`, 'Choose a value 1 or 2=1', 'Faranheit=37.654865'];
        assert.deepEqual(texts.slice(end - 3, end + 1), [...dialogue,
          'Exit status 0 (both numbers were read and every result was written). ' +
          'Press Enter or the button to run it again.']);
        assert.deepEqual(nodes.filter((n) => n.role === 'StaticText' && n.name.trim() === ''), [], 'no blank text');
        const ends = await page.evaluate(() => window.announced.filter((t) => t.includes('Exit status')));
        assert.equal(new Set(ends).size, 1, `announced: ${JSON.stringify(ends)}`);
        await expectSameAsNative(page, 0, `${pi60}\n1\n`, 0);
        await page.close();
      });
  }

  test('axe-core finds no WCAG 2.2 A/AA or best-practice violation, before and after a run', async () => {
    const page = await openPage();
    const none = { violations: [], undecided: [] };
    assert.deepEqual(await axeFindings(page), none);
    await typeLine(page, '37');
    await typeLine(page, '1');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, 'q');
    await waitForStatus(page, 'Exit status 0');
    assert.deepEqual(await axeFindings(page), none);
    await expectSameAsNative(page, 0, '37\n1\n', 0);
    await page.close();
  });

  test('opened from disk, the page runs too', async () => {
    const page = await openPage(`file://${path.join(site, 'index.html')}`);
    await typeLine(page, '100');
    await typeLine(page, '1');
    await waitForStatus(page, 'Waiting for one key.');
    await typeKeys(page, 'y');
    await expectSameAsNative(page, 0, '100\n1\n', 0);
    await page.close();
  });
});
