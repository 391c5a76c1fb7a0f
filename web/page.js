'use strict';
// The page: one xterm.js terminal with the program in it. The module is
// compiled once; each run is a new instance with a fresh host, so "run
// again" starts the program exactly as a new process would.
/* global Terminal, createTempconv, pageHost, tempconvWasmBase64 */
(function () {
  const statusLine = document.getElementById('status');
  const again = document.getElementById('again');
  const meanings = {
    0: 'both numbers were read and every result was written',
    1: 'a number could not be read',
    2: 'some output was lost',
    3: 'abnormal end: a floating-point error',
  };

  const term = new Terminal({
    screenReaderMode: true,
    convertEol: false,
    cursorBlink: true,
    rows: 25,
    cols: 80,
    fontFamily: 'monospace',
  });
  term.open(document.getElementById('terminal'));
  term.focus();

  // What tests and the curious can read: every run's bytes and status.
  const page = { runs: [], compiled: null, term };
  window.tempconvPage = page;

  let current = null;
  term.onData((data) => {
    if (current !== null) {
      current.input(data);
    } else if (data === '\r') {
      run();
    }
  });

  // The compiled module: index.html began fetching and compiling it, and
  // it is usually ready by now; if not, the bytes are compiled here, at
  // once (a module this small takes a few milliseconds). Opened from disk,
  // where a page may not fetch, the same bytes come in a script.
  function compiledModule() {
    const early = window.tempconvWasm;
    if (early) {
      if (early.module) return Promise.resolve(early.module);
      return early.bytes.then((bytes) => early.module || new WebAssembly.Module(bytes));
    }
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'tempconv-wasm.js';
      script.onload = () => resolve(Uint8Array.from(atob(tempconvWasmBase64), (c) => c.charCodeAt(0)));
      script.onerror = () => reject(new Error('tempconv-wasm.js could not be loaded'));
      document.head.appendChild(script);
    }).then((bytes) => new WebAssembly.Module(bytes));
  }

  function ended(record, text) {
    current = null;
    statusLine.textContent = text;
    again.hidden = false;
    record.done = true;
    term.write(`\r\n\x1b[2m[${text}. Press Enter to run it again.]\x1b[0m`);
  }

  function run() {
    again.hidden = true;
    statusLine.textContent = 'Running.';
    const record = { status: null, done: false, host: null };
    const host = pageHost(term, {
      exit(status) {
        record.status = status;
        ended(record, `Exit status ${status} (${meanings[status] || 'unknown'})`);
      },
      keyWait(waiting) {
        statusLine.textContent = waiting ? 'Waiting for one key.' : 'Running.';
      },
      interrupt() {
        record.status = 'interrupted';
        ended(record, 'Interrupted (Ctrl-C)');
      },
    });
    record.host = host;
    page.runs.push(record);
    current = host;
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
    if (current === null) run();
  });

  compiledModule()
    .then((compiled) => {
      page.compiled = compiled;
      run();
    })
    .catch((error) => {
      statusLine.textContent = `The program could not be loaded: ${error.message}`;
    });
})();
