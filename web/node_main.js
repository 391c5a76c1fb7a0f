// Appended to the generated tempconv.js: run as a script
// (`node tempconv.js`), the file runs the program with node as its host.
// Loaded in a page or required as a module, it only defines createTempconv.
if (typeof require === 'function' && typeof module === 'object' && require.main === module) {
  require('./node_host.js').runUnderNode(createTempconv, require('path').join(__dirname, 'tempconv.wasm'));
}
