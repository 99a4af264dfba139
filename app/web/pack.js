#!/usr/bin/env node
// Packs the browser build into one self-contained page: the wasm and the
// content (every file below the content folder) gzipped and base64-encoded
// into the page template beside the glue, so that the page makes no request.
//   node app/web/pack.js GLUE.js MODULE.wasm CONTENT_DIR TEMPLATE.html OUT.html
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

function Files(dir, base = dir) {
  let out = [];
  for (const entry of fs.readdirSync(dir, {withFileTypes: true}).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out = out.concat(Files(full, base));
    else if (entry.isFile()) out.push(path.relative(base, full).split(path.sep).join('/'));
  }
  return out;
}

// What the build writes beside the content for the tests alone (the mannequin's figure
// variant, which no content names) and the authors' guide: the page has no use for them.
const kTestOnly = /^(models\/figure\.|README\.md$)/;

// A little-endian u32 index length, the JSON index [[path, size], ...], then the files' bytes.
function ContentPack(dir) {
  const names = Files(dir).filter((n) => !kTestOnly.test(n));
  const datas = names.map((n) => fs.readFileSync(path.join(dir, n)));
  const index = Buffer.from(JSON.stringify(names.map((n, i) => [n, datas[i].length])));
  const head = Buffer.alloc(4);
  head.writeUInt32LE(index.length, 0);
  return Buffer.concat([head, index, ...datas]);
}

function Gzip64(bytes) {
  return zlib.gzipSync(bytes, {level: 9}).toString('base64');
}

const [glue, wasm, content, template, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: pack.js GLUE.js MODULE.wasm CONTENT_DIR TEMPLATE.html OUT.html');
  process.exit(1);
}
const page = fs.readFileSync(template, 'utf8');
const parts = {
  '@WASM@': Gzip64(fs.readFileSync(wasm)),
  '@CONTENT@': Gzip64(ContentPack(content)),
  // A script's text ends at the first "</script"; the glue must not hold one.
  '@GLUE@': fs.readFileSync(glue, 'utf8').replace(/<\/script/gi, '<\\/script'),
};
const html = page.replace(/@WASM@|@CONTENT@|@GLUE@/g, (m) => parts[m]);
fs.writeFileSync(out + '.tmp', html);
fs.renameSync(out + '.tmp', out);
console.log(`${path.relative(process.cwd(), out)}: ${Buffer.byteLength(html)} bytes`);
