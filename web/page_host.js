'use strict';
// The program's host in a page: handles 0, 1 and 2 are the page's terminal
// (an xterm.js Terminal). Standard output and standard error are written to
// it as they come; standard input is what the person types, handed over as
// Linux's line discipline does in canonical mode with echo (the settings of
// `stty sane`): echoed as typed, control characters as ^X; erase (Backspace),
// kill (Ctrl-U) and word erase (Ctrl-W) take back what they erase from the
// screen, a tab or a line wrapped at the terminal's edge included; Enter
// hands the line over; Ctrl-D hands over the line typed so far, or on an
// empty line ends the input. The key wait takes bytes as they are typed,
// unechoed.
//
// A read or a key wait that has nothing yet answers with a promise, and the
// program sleeps until the person types (web/host_imports.js).
//
// pageHost(term, events): events.exit(status) when the run ends,
// events.interrupt(name) for Ctrl-C or Ctrl-\ during line input (which end a
// native run by SIGINT or SIGQUIT), events.keyWait(true or false) as the key
// wait begins and ends. host.input(data) takes what is typed and resolves
// once it has been echoed and whatever it woke in the program has run. The
// host records every byte the program writes, by handle, in host.written[1]
// and host.written[2], and the screen's in host.written.screen.
/* exported pageHost */
function pageHost(term, events) {
  const kFailed = -1;
  const encoder = new TextEncoder();
  // Keys Linux's line takes as commands that have no meaning here (stop,
  // start, suspend, reprint, literal next): dropped.
  const kIgnored = new Set(['\x11', '\x12', '\x13', '\x16', '\x1a']);
  const chunks = { 1: [], 2: [], screen: [] };

  // Line mode: the line being typed, one entry per character with the
  // screen cell where its echo began, and the lines handed over that the
  // program has not read yet.
  let editing = [];
  const lines = [];
  let endOfInput = false;
  let pendingRead = null;
  // Key mode: bytes typed since the wait began.
  let keyMode = false;
  const keys = [];
  let pendingKey = null;
  let ended = false;

  const show = (text) => term.write(text);
  // Resolves once the terminal has taken everything written so far, so that
  // its cursor is where the next echo goes.
  const drained = () => new Promise((resolve) => term.write('', resolve));
  // Resolves after the program has run on what it was handed: it wakes in a
  // promise callback and writes at once.
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
  // Where the cursor is within the line of the screen it is on, counted
  // in cells from that line's start across the rows the terminal wrapped
  // it into: a place that stays the same when a new width wraps it anew.
  // The line being typed is the end of the line the prompt began.
  const lineStart = (buffer, row) => {
    let first = row;
    while (first > 0 && buffer.getLine(first)?.isWrapped) --first;
    return first;
  };
  const cursor = () => {
    const buffer = term.buffer.active;
    const row = buffer.baseY + buffer.cursorY;
    return (row - lineStart(buffer, row)) * term.cols + buffer.cursorX;
  };

  const takeLine = (count) => {
    const line = lines[0];
    const taken = line.subarray(0, count);
    if (taken.length === line.length) lines.shift();
    else lines[0] = line.subarray(taken.length);
    return taken.slice();
  };
  const answerRead = () => {
    if (pendingRead === null) return;
    if (lines.length > 0) {
      const { resolve, count } = pendingRead;
      pendingRead = null;
      resolve(takeLine(count));
    } else if (endOfInput) {
      const { resolve } = pendingRead;
      pendingRead = null;
      endOfInput = false;
      resolve(0);
    }
  };
  const answerKey = () => {
    if (pendingKey === null || keys.length === 0) return;
    const { resolve, timer } = pendingKey;
    pendingKey = null;
    if (timer !== null) clearTimeout(timer);
    resolve(keys.shift());
  };
  const text = () => editing.map((entry) => entry.ch).join('');
  const handOver = (line) => {
    lines.push(encoder.encode(line));
    editing = [];
    answerRead();
  };

  // Takes back the echo of the characters from `index` on: the cursor goes
  // to the cell where the first of them began and the screen is cleared
  // from there (the line being typed is the last thing on it). A character
  // that began a wrapped row was written with the cursor waiting to wrap at
  // the end of the row above: that row is cleared, and the last cell of the
  // row above is written again, which leaves the cursor waiting as before.
  const eraseFrom = (index) => {
    if (index >= editing.length) return;
    const start = editing[index].start;
    editing = editing.slice(0, index);
    const buffer = term.buffer.active;
    const cols = term.cols;
    const y = lineStart(buffer, buffer.baseY + buffer.cursorY) + Math.floor(start / cols);
    const x = start % cols;
    const row = y - buffer.baseY + 1;
    if (row < 1) {
      show('\x1b[H\x1b[J');
    } else if (x > 0 || start === 0 || row === 1) {
      show(`\x1b[${row};${x + 1}H\x1b[J`);
    } else {
      const last = buffer.getLine(y - 1)?.getCell(cols - 1)?.getChars() || ' ';
      show(`\x1b[${row};1H\x1b[J\x1b[${row - 1};${cols}H${last}`);
    }
  };
  // Word erase as Linux's: back over anything up to the first letter, digit
  // or underscore, then over those up to the next other character.
  const wordStart = () => {
    let index = editing.length;
    let seenWord = false;
    while (index > 0) {
      const isWord = /^[A-Za-z0-9_]$/.test(editing[index - 1].ch);
      if (isWord) seenWord = true;
      else if (seenWord) break;
      --index;
    }
    return index;
  };
  const echoOf = (ch) => {
    const code = ch.codePointAt(0);
    if (code < 0x20 && ch !== '\t') return `^${String.fromCharCode(code + 0x40)}`;
    return ch;
  };

  // One character typed in line mode; true when it handed something over.
  const edit = (ch) => {
    if (ch === '\r' || ch === '\n') {
      show('\r\n');
      handOver(`${text()}\n`);
      return true;
    }
    if (ch === '\x7f') {
      eraseFrom(editing.length - 1);
    } else if (ch === '\x15') {
      eraseFrom(0);
    } else if (ch === '\x17') {
      eraseFrom(wordStart());
    } else if (ch === '\x04') {
      if (editing.length > 0) {
        handOver(text());
      } else {
        endOfInput = true;
        answerRead();
      }
      return true;
    } else if (ch === '\x03' || ch === '\x1c') {
      show(`${echoOf(ch)}\r\n`);
      ended = true;
      events.interrupt(ch === '\x03' ? 'Ctrl-C' : 'Ctrl-\\');
    } else if (!kIgnored.has(ch)) {
      editing.push({ ch, start: cursor() });
      show(echoOf(ch));
    }
    return false;
  };

  const host = {
    written: chunks,

    // What the person types, from the terminal's onData, one call at a
    // time: each character waits until the terminal has shown what came
    // before it.
    async input(data) {
      if (ended) return;
      if (keyMode) {
        for (const byte of encoder.encode(data)) keys.push(byte);
        answerKey();
        return;
      }
      // Cursor and function keys (escape sequences) have no place in a
      // line being typed; they are dropped whole.
      if (data.startsWith('\x1b')) return;
      for (const ch of data) {
        if (ended) return;
        if (keyMode) {
          keys.push(...encoder.encode(ch));
          answerKey();
          continue;
        }
        await drained();
        if (edit(ch)) await nextTask();
      }
    },

    // After the terminal's width changed: the line being typed echoed again
    // from where it began.
    async redraw() {
      if (ended || keyMode || editing.length === 0) return;
      await drained();
      const typed = editing.map((entry) => entry.ch);
      eraseFrom(0);
      for (const ch of typed) {
        await drained();
        editing.push({ ch, start: cursor() });
        show(echoOf(ch));
      }
    },

    read(fd, count) {
      if (fd !== 0) return kFailed;
      if (lines.length > 0) return takeLine(count);
      if (endOfInput) {
        endOfInput = false;
        return 0;
      }
      return new Promise((resolve) => {
        pendingRead = { resolve, count };
      });
    },
    write(fd, bytes) {
      if (fd !== 1 && fd !== 2) return kFailed;
      const copy = bytes.slice();
      chunks[fd].push(copy);
      term.write(copy);
      return copy.length;
    },
    wait() {
      return 0;
    },
    isCharacterDevice(fd) {
      return fd >= 0 && fd <= 2;
    },
    isTerminal(fd) {
      return fd >= 0 && fd <= 2;
    },
    // Each read hands over one line at most, already ended by a line feed.
    mayMergeTypedLines() {
      return false;
    },
    openScreen() {
      return true;
    },
    writeScreen(bytes) {
      chunks.screen.push(bytes);
      term.write(bytes);
    },

    // As a terminal leaving line mode does, whatever was typed and not yet
    // read (a line handed over, the line being typed) is the first input of
    // the key wait.
    keyWaitBegin() {
      keyMode = true;
      events.keyWait(true);
      for (const line of lines.splice(0)) keys.push(...line);
      keys.push(...encoder.encode(text()));
      editing = [];
    },
    keyByte(timeout) {
      if (keys.length > 0) return keys.shift();
      return new Promise((resolve) => {
        const timer = timeout >= 0 ? setTimeout(() => {
          pendingKey = null;
          resolve(-1);
        }, timeout) : null;
        pendingKey = { resolve, timer };
      });
    },
    keyWaitEnd() {
      keyMode = false;
      events.keyWait(false);
    },
    exit(status) {
      ended = true;
      events.exit(status);
    },
  };
  return host;
}

if (typeof module === 'object') module.exports = { pageHost };
