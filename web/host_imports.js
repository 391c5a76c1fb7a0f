// The program's calls to its host (src/sys/wasm/host.hpp), linked into the
// generated tempconv.js. Each forwards to Module.tempconvHost, the object
// that node_host.js or page_host.js hands in. A host call may answer at
// once or with a promise; a promise suspends the program (Asyncify) until
// it settles, which is how a page waits for a line or a key without
// blocking the browser.
//
// Module.tempconvHost.exit(status) ends the run: under node the process
// ends; in a page the instance is dropped, and the 'unwind' thrown here
// stops the program's code wherever it stood.
mergeInto(LibraryManager.library, {
  $tempconvCall__deps: ['$Asyncify'],
  $tempconvCall: function (answer, deliver) {
    return Asyncify.handleSleep(function (wakeUp) {
      var settled = function (value) {
        try {
          wakeUp(deliver(value));
        } catch (e) {
          if (e !== 'unwind') throw e;
        }
      };
      var value = answer();
      if (value && typeof value.then === 'function') {
        value.then(settled);
      } else {
        wakeUp(deliver(value));
      }
    });
  },

  tempconv_host_read__deps: ['$tempconvCall'],
  tempconv_host_read: function (fd, buffer, count) {
    return tempconvCall(
      function () { return Module.tempconvHost.read(fd, count); },
      function (bytes) {
        if (typeof bytes === 'number') return bytes;
        HEAPU8.set(bytes.subarray(0, count), buffer);
        return Math.min(bytes.length, count);
      });
  },

  tempconv_host_write: function (fd, buffer, count) {
    return Module.tempconvHost.write(fd, HEAPU8.subarray(buffer, buffer + count));
  },

  tempconv_host_wait__deps: ['$tempconvCall'],
  tempconv_host_wait: function (fd) {
    return tempconvCall(
      function () { return Module.tempconvHost.wait(fd); },
      function () { return 0; });
  },

  tempconv_host_is_character_device: function (fd) {
    return Module.tempconvHost.isCharacterDevice(fd) ? 1 : 0;
  },

  tempconv_host_is_terminal: function (fd) {
    return Module.tempconvHost.isTerminal(fd) ? 1 : 0;
  },

  tempconv_host_may_merge_typed_lines: function (fd) {
    return Module.tempconvHost.mayMergeTypedLines(fd) ? 1 : 0;
  },

  tempconv_host_open_screen: function () {
    return Module.tempconvHost.openScreen() ? 1 : 0;
  },

  tempconv_host_write_screen: function (bytes, count) {
    Module.tempconvHost.writeScreen(HEAPU8.slice(bytes, bytes + count));
  },

  tempconv_host_key_wait_begin: function () {
    Module.tempconvHost.keyWaitBegin();
  },

  tempconv_host_key_byte__deps: ['$tempconvCall'],
  tempconv_host_key_byte: function (timeout) {
    return tempconvCall(
      function () { return Module.tempconvHost.keyByte(timeout); },
      function (byte) { return byte; });
  },

  tempconv_host_key_wait_end: function () {
    Module.tempconvHost.keyWaitEnd();
  },

  // exit() and _exit() of the C library end here (as `exit`, and as
  // `proc_exit` where the C library calls it): the host ends the run.
  exit: function (status) {
    Module.tempconvHost.exit(status);
    throw 'unwind';
  },
  proc_exit: function (status) {
    Module.tempconvHost.exit(status);
    throw 'unwind';
  },
});
