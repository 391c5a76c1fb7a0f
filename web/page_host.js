'use strict';
// The program's host in a page: handles 0, 1 and 2 are the page's terminal
// (an xterm.js Terminal). Standard output and standard error are written to
// it as they come; standard input is what the person types, handed over as
// a terminal's line mode does: echoed as typed, edited with Backspace and
// Ctrl-U, delivered a line at a time with Enter (Ctrl-D on an empty line
// ends the input). The key wait takes bytes as they are typed, unechoed.
//
// A read or a key wait that has nothing yet answers with a promise, and the
// program sleeps until the person types (web/host_imports.js).
//
// pageHost(term, events): events.exit(status) when the run ends,
// events.interrupt() for Ctrl-C during line input (which ends a native run
// by SIGINT), events.keyWait(true or false) as the key wait begins and
// ends. The host records every byte the program writes, by handle, in
// host.written[1] and host.written[2], and the screen's in
// host.written.screen.
/* exported pageHost */
function pageHost(term, events) {
  const kFailed = -1;
  const encoder = new TextEncoder();
  const chunks = { 1: [], 2: [], screen: [] };

  // Line mode: the line being typed, and the lines Enter has handed over
  // that the program has not read yet.
  let editing = '';
  const lines = [];
  let endOfInput = false;
  let pendingRead = null;
  // Key mode: bytes typed since the wait began.
  let keyMode = false;
  const keys = [];
  let pendingKey = null;
  let ended = false;

  const show = (text) => term.write(text);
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
  const hand_over = (text) => {
    lines.push(encoder.encode(text));
    answerRead();
  };

  // One character typed in line mode.
  const edit = (ch) => {
    if (ch === '\r' || ch === '\n') {
      show('\r\n');
      hand_over(`${editing}\n`);
      editing = '';
    } else if (ch === '\x7f' || ch === '\b') {
      if (editing.length > 0) {
        editing = Array.from(editing).slice(0, -1).join('');
        show('\b \b');
      }
    } else if (ch === '\x15') {
      show('\b \b'.repeat(Array.from(editing).length));
      editing = '';
    } else if (ch === '\x04') {
      if (editing.length > 0) {
        hand_over(editing);
        editing = '';
      } else {
        endOfInput = true;
        answerRead();
      }
    } else if (ch === '\x03') {
      show('^C\r\n');
      ended = true;
      events.interrupt();
    } else if (ch >= ' ' || ch === '\t') {
      editing += ch;
      show(ch);
    }
  };

  const host = {
    written: chunks,

    // What the person types, from the terminal's onData.
    input(data) {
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
        edit(ch);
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
      keys.push(...encoder.encode(editing));
      editing = '';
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
