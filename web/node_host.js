'use strict';
// The program's host under node: handles 0, 1 and 2 are the process's own,
// read and written with the same system calls a native build makes
// (fs.readSync and fs.writeSync), so a file, a pipe, a terminal, a closed
// handle or a full disk behave as they do natively, and so do the exit
// statuses. The screen is the controlling terminal; the key wait puts the
// terminal of handle 0 into raw mode and takes bytes as they arrive.
const fs = require('fs');
const tty = require('tty');

const kFailed = -1;
const kEndingSignals = process.platform === 'win32' ? [] : ['SIGHUP', 'SIGQUIT'];
const kNotReady = -2;

// Node opens /dev/null, read-write, on any of the handles 0..2 it finds
// closed at its start, so a closed handle looks like /dev/null there. A
// shell's redirection opens /dev/null read-only (<) or write-only (>), so
// /dev/null opened read-write on a standard handle is taken for one that
// was closed. Only Linux's /proc tells; elsewhere the handle counts as open.
function closedBeforeNodeStarted(fd) {
  try {
    if (fs.readlinkSync(`/proc/self/fd/${fd}`) !== '/dev/null') return false;
    const flags = /^flags:\s*([0-7]+)/m.exec(fs.readFileSync(`/proc/self/fdinfo/${fd}`, 'latin1'));
    return flags !== null && (parseInt(flags[1], 8) & 3) === 2;
  } catch {
    return false;
  }
}

// The run's process group, its controlling terminal's device number and
// that terminal's foreground group, from Linux's /proc (the fields pgrp,
// tty_nr and tpgid); null where there is none.
function processGroups() {
  try {
    const stat = fs.readFileSync('/proc/self/stat', 'latin1');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { own: Number(fields[2]), terminal: Number(fields[4]), foreground: Number(fields[5]) };
  } catch {
    return null;
  }
}

// Where groups cannot be told, a run counts as in the foreground.
function inForeground() {
  const groups = processGroups();
  return groups === null || groups.own === groups.foreground;
}

// A run in the background (tempconv &) must not wipe the screen the shell
// is using. With its output on the terminal, it stops as the terminal stops
// a background job that touches it (SIGTTOU to its process group), and
// clears once `fg` has brought it to the foreground; with its output
// elsewhere, the screen is left alone and the run goes on. The group is
// asked again after the stop: a group no shell can bring back (orphaned) is
// not stopped and is still in the background.
function mayClear(isOpen) {
  if (inForeground()) return true;
  try {
    const groups = processGroups();
    if (!isOpen(1) || !tty.isatty(1) || fs.fstatSync(1).rdev !== groups.terminal) return false;
    process.kill(-groups.own, 'SIGTTOU');
  } catch {
    return false;
  }
  return inForeground();
}

// A short sleep without the event loop: the program waits synchronously
// for a non-blocking handle to be ready, as poll() would.
const sleepCell = new Int32Array(new SharedArrayBuffer(4));
function sleepMilliseconds(ms) {
  Atomics.wait(sleepCell, 0, 0, ms);
}

// During the key wait on Linux, handle 0's terminal opened once more,
// non-blocking, so that each key is read alone and whatever is typed after
// it stays in the terminal for the shell, as natively; -1 where it cannot
// be (the wait then takes bytes as node's stream delivers them).
function openKeyReader() {
  if (process.platform !== 'linux') return -1;
  try {
    return fs.openSync('/proc/self/fd/0', fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY);
  } catch {
    return -1;
  }
}

// One byte of the key reader: the byte, kNotReady, or -1 at its end.
function readKeyByte(fd) {
  const one = Buffer.alloc(1);
  try {
    return fs.readSync(fd, one, 0, 1, null) === 1 ? one[0] : -1;
  } catch (error) {
    return ['EAGAIN', 'EWOULDBLOCK', 'EINTR'].includes(error.code) ? kNotReady : -1;
  }
}

function errorResult(error) {
  return error.code === 'EAGAIN' || error.code === 'EWOULDBLOCK' ? kNotReady : kFailed;
}

// The screen the program clears: the controlling terminal, opened for
// writing only (O_NOCTTY: a process without one must not acquire one),
// never one of the standard handles; none when TERM says it cannot erase.
function openScreen() {
  if (process.env.TERM === 'dumb') return -1;
  const names = process.platform === 'win32' ? ['CONOUT$'] : ['/dev/tty'];
  for (const name of names) {
    try {
      return fs.openSync(name, fs.constants.O_WRONLY | (fs.constants.O_NOCTTY || 0));
    } catch {
      // no such terminal: the clear does nothing
    }
  }
  return -1;
}

function nodeHost() {
  const closed = [0, 1, 2].map(closedBeforeNodeStarted);
  const isOpen = (fd) => !(fd >= 0 && fd <= 2 && closed[fd]);
  let screen = -1;
  // The key wait's state: bytes that arrived and are not taken yet, and the
  // one pending keyByte() call's resolver.
  const keys = { fd: -1, queue: [], waiting: null, ended: false, onData: null, onEnd: null, onSignal: null };
  const settleWaiting = (value) => {
    if (keys.waiting === null) return;
    const { resolve, timer } = keys.waiting;
    keys.waiting = null;
    if (timer !== null) clearTimeout(timer);
    resolve(value);
  };

  return {
    read(fd, count) {
      if (!isOpen(fd)) return kFailed;
      const buffer = Buffer.alloc(count);
      for (;;) {
        try {
          return buffer.subarray(0, fs.readSync(fd, buffer, 0, count, null));
        } catch (error) {
          if (error.code === 'EOF') return 0;  // Windows: the end of a pipe
          if (error.code === 'EINTR') continue;
          return errorResult(error);
        }
      }
    },
    write(fd, bytes) {
      if (!isOpen(fd)) return kFailed;
      for (;;) {
        try {
          return fs.writeSync(fd, bytes, 0, bytes.length, null);
        } catch (error) {
          if (error.code === 'EINTR') continue;
          return errorResult(error);
        }
      }
    },
    wait() {
      sleepMilliseconds(5);
      return 0;
    },
    isCharacterDevice(fd) {
      if (!isOpen(fd)) return false;
      try {
        return fs.fstatSync(fd).isCharacterDevice();
      } catch {
        return false;
      }
    },
    isTerminal(fd) {
      return isOpen(fd) && tty.isatty(fd);
    },
    // A Windows console hands over one line per read, ended by CR LF.
    mayMergeTypedLines(fd) {
      return process.platform !== 'win32' && isOpen(fd) && tty.isatty(fd);
    },
    openScreen() {
      screen = openScreen();
      return screen >= 0;
    },
    writeScreen(bytes) {
      if (!mayClear(isOpen)) return;
      try {
        fs.writeSync(screen, bytes);
      } catch {
        // a terminal that has gone takes no clear; nothing to report
      }
    },
    keyWaitBegin() {
      keys.onData = (chunk) => {
        for (const byte of chunk) keys.queue.push(byte);
        settleWaiting(keys.queue.shift());
      };
      keys.onEnd = () => {
        keys.ended = true;
        settleWaiting(-1);
      };
      // A signal that ends the process during the wait gives the terminal
      // its mode back first, then ends it as it would have (node itself
      // does so for SIGINT and SIGTERM).
      keys.onSignal = (signal) => {
        process.stdin.setRawMode(false);
        for (const name of kEndingSignals) process.off(name, keys.onSignal);
        process.kill(process.pid, signal);
      };
      for (const name of kEndingSignals) process.on(name, keys.onSignal);
      process.stdin.setRawMode(true);
      keys.fd = openKeyReader();
      if (keys.fd >= 0) return;
      process.stdin.on('data', keys.onData);
      process.stdin.on('end', keys.onEnd);
      process.stdin.resume();
    },
    keyByte(timeout) {
      if (keys.fd >= 0) {
        // Polled every few milliseconds; the event loop runs between, for
        // the signals above.
        const first = readKeyByte(keys.fd);
        if (first !== kNotReady) return first;
        const began = Date.now();
        return new Promise((resolve) => {
          const poll = () => {
            const byte = readKeyByte(keys.fd);
            if (byte !== kNotReady) resolve(byte);
            else if (timeout >= 0 && Date.now() - began >= timeout) resolve(-1);
            else setTimeout(poll, 5);
          };
          setTimeout(poll, 5);
        });
      }
      if (keys.queue.length > 0) return keys.queue.shift();
      if (keys.ended) return -1;
      return new Promise((resolve) => {
        const timer = timeout >= 0 ? setTimeout(() => settleWaiting(-1), timeout) : null;
        keys.waiting = { resolve, timer };
      });
    },
    keyWaitEnd() {
      if (keys.fd >= 0) fs.closeSync(keys.fd);
      keys.fd = -1;
      process.stdin.setRawMode(false);
      for (const name of kEndingSignals) process.off(name, keys.onSignal);
      process.stdin.off('data', keys.onData);
      process.stdin.off('end', keys.onEnd);
      process.stdin.pause();
    },
    exit(status) {
      process.exit(status);
    },
  };
}

// Runs the program once under node; the process ends with its status.
function runUnderNode(createTempconv, wasmPath) {
  // Compiled and started synchronously: the module is small, and the run
  // then costs no turn of the event loop before its first read.
  const compiled = new WebAssembly.Module(fs.readFileSync(wasmPath));
  createTempconv({
    tempconvHost: nodeHost(),
    arguments: process.argv.slice(2),
    instantiateWasm(imports, done) {
      const instance = new WebAssembly.Instance(compiled, imports);
      done(instance);
      return instance.exports;
    },
  });
}

module.exports = { nodeHost, runUnderNode };
