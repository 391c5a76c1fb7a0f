'use strict';
// The page: one xterm.js terminal with the program in it. The module is
// compiled once; each run is a new instance with a fresh host, so "run
// again" starts the program exactly as a new process would.
/* global Terminal, createTempconv, pageHost, tempconvWasmBase64 */
(function () {
  // Keys that follow one another closer than this are one burst of typing.
  // Enter starts the next run only as the first key after such a pause:
  // keys typed ahead with the key that ended a run are the shell's natively,
  // and here they must not wipe the result before it has been seen.
  const kBurstGap = 500;
  // The program's screen is 80 columns wide; a narrower window gets fewer.
  const kMostColumns = 80;
  const kRows = 25;

  const statusLine = document.getElementById('status');
  const again = document.getElementById('again');
  const box = document.getElementById('terminal');
  const transcript = document.getElementById('transcript');
  const meanings = {
    0: 'both numbers were read and every result was written',
    1: 'a number could not be read',
    2: 'some output was lost',
    3: 'abnormal end: a floating-point error',
  };

  const term = new Terminal({
    convertEol: false,
    cursorBlink: true,
    rows: kRows,
    cols: kMostColumns,
    fontFamily: 'monospace',
  });
  term.open(box);
  term.textarea.setAttribute('aria-label', 'Type here: a temperature and Enter, then 1 or 2 and Enter');

  // What tests and the curious can read: every run's bytes and status.
  const page = { runs: [], compiled: null, term };
  window.tempconvPage = page;

  const setStatus = (text) => {
    if (statusLine.textContent !== text) statusLine.textContent = text;
  };

  // As many columns as the page's width holds (the terminal's box has its
  // padding around the cells); xterm.js re-wraps what is on the screen.
  // True when the width changed.
  function fit() {
    const screen = box.querySelector('.xterm-screen');
    const cell = screen.getBoundingClientRect().width / term.cols;
    const style = getComputedStyle(box);
    const room = box.parentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const cols = Math.max(1, Math.min(kMostColumns, Math.floor(room / cell)));
    if (!(cell > 0) || cols === term.cols) return false;
    term.resize(cols, kRows);
    return true;
  }
  fit();

  // The terminal's text for screen readers: its lines as the program and
  // the echo made them (rows joined where the terminal wrapped them),
  // blank lines left out. xterm.js's own rows are hidden from them.
  function transcribe() {
    const buffer = term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) {
      const row = buffer.getLine(i);
      const next = buffer.getLine(i + 1);
      const text = row.translateToString(!(next && next.isWrapped));
      if (row.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
      else lines.push(text);
    }
    const shown = lines.map((line) => line.trimEnd()).filter((line) => line !== '');
    while (transcript.children.length > shown.length) transcript.lastElementChild.remove();
    shown.forEach((line, i) => {
      const item = transcript.children[i] || transcript.appendChild(document.createElement('p'));
      if (item.textContent !== line) item.textContent = line;
    });
  }
  // Kept a little behind the screen, off the frame that shows new text.
  let transcribing = null;
  const transcribeSoon = () => {
    if (transcribing === null) {
      transcribing = setTimeout(() => {
        transcribing = null;
        transcribe();
      }, 100);
    }
  };
  term.onWriteParsed(transcribeSoon);
  term.onResize(transcribeSoon);

  // Everything typed, in order, with when it was typed: keys typed before
  // the terminal was there (index.html kept them), then the terminal's.
  // Before the program runs they wait; during a run each goes to the run
  // once the one before it has been taken; after its end, only Enter after
  // a pause starts the next run.
  const typed = [];
  const early = window.tempconvEarlyKeys;
  if (early) {
    early.stop();
    typed.push(...early.keys);
  }
  // xterm.js cuts the line the cursor is on to the new width instead of
  // wrapping it; the line being typed is echoed again, in its turn among
  // the keys.
  let fitting = false;
  window.addEventListener('resize', () => {
    if (fitting) return;
    fitting = true;
    requestAnimationFrame(() => {
      fitting = false;
      if (fit() && state === 'running') {
        typed.push({ redraw: true });
        pump();
      }
    });
  });
  let state = 'loading';
  let current = null;
  let endedAt = 0;
  let lastKeyAt = -Infinity;
  let pumping = false;
  async function pump() {
    if (pumping) return;
    pumping = true;
    while (typed.length > 0 && state !== 'loading') {
      const { data, at, redraw } = typed.shift();
      if (redraw) {
        if (state === 'running') await current.redraw();
        continue;
      }
      const previous = lastKeyAt;
      lastKeyAt = at;
      if (state === 'running') {
        await current.input(data);
      } else if (data === '\r' && at >= endedAt && at - previous >= kBurstGap) {
        run();
      }
    }
    pumping = false;
  }
  // When the key behind the next onData was pressed: the key event's own
  // time, which a busy page does not put off (a paste has none: now).
  let pressedAt = null;
  box.addEventListener('keydown', (event) => {
    pressedAt = event.timeStamp;
  }, true);
  // How many typed keys the page still has to hand on (tests wait for none).
  page.pending = () => typed.length + (pumping ? 1 : 0);
  term.onData((data) => {
    typed.push({ data, at: pressedAt ?? performance.now() });
    pressedAt = null;
    pump();
  });
  term.focus();

  // The compiled module: index.html began fetching and compiling it, and
  // it is usually ready by now; if not, the bytes are compiled here, at
  // once (a module this small takes a few milliseconds). Opened from disk,
  // where a page may not fetch, the same bytes come in a script.
  function compiledModule() {
    const fetched = window.tempconvWasm;
    if (fetched) {
      if (fetched.module) return Promise.resolve(fetched.module);
      return fetched.bytes.then((bytes) => fetched.module || new WebAssembly.Module(bytes));
    }
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'tempconv-wasm.js';
      script.onload = () => resolve(Uint8Array.from(atob(tempconvWasmBase64), (c) => c.charCodeAt(0)));
      script.onerror = () => reject(new Error('tempconv-wasm.js could not be loaded'));
      document.head.appendChild(script);
    }).then((bytes) => new WebAssembly.Module(bytes));
  }

  // The end stays on the screen; the status says it, once, and how to go on.
  // The cursor is hidden while no program reads.
  function ended(record, text) {
    current = null;
    state = 'ended';
    endedAt = performance.now();
    record.done = true;
    term.write('\x1b[?25l');
    setStatus(`${text}. Press Enter or the button to run it again.`);
    again.hidden = false;
  }

  function run() {
    again.hidden = true;
    setStatus('Running.');
    const record = { status: null, done: false, host: null };
    const host = pageHost(term, {
      exit(status) {
        record.status = status;
        ended(record, `Exit status ${status} (${meanings[status] || 'unknown'})`);
      },
      keyWait(waiting) {
        setStatus(waiting ? 'Waiting for one key.' : 'Running.');
      },
      interrupt(name) {
        record.status = 'interrupted';
        ended(record, `Interrupted (${name})`);
      },
    });
    record.host = host;
    page.runs.push(record);
    current = host;
    state = 'running';
    if (page.runs.length > 1) term.write('\x1b[?25h');
    term.focus();
    createTempconv({
      tempconvHost: host,
      // Compiled once, instantiated at once: a module this small compiles
      // in a few milliseconds, and a synchronous start puts the first
      // prompt on the terminal in the same task, before its next frame.
      instantiateWasm(imports, done) {
        const instance = new WebAssembly.Instance(page.compiled, imports);
        done(instance);
        return instance.exports;
      },
    });
  }

  again.addEventListener('click', () => {
    if (state === 'ended') {
      run();
      pump();
    }
  });

  compiledModule()
    .then((compiled) => {
      page.compiled = compiled;
      run();
      pump();
    })
    .catch((error) => {
      setStatus(`The program could not be loaded: ${error.message}`);
    });
})();
