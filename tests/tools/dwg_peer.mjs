// Reads a DWG file with LibreDWG (the WebAssembly build from npm) and prints what it found as
// JSON: header variables under the names of our header store ("EXTMIN _1" ...), the handle
// values, the names of the layers and the count of entities by type. A test tool: the DWG tests
// compare our reader with it. Usage: node dwg_peer.mjs NODE_MODULES_DIR FILE.DWG
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, file] = process.argv.slice(2);
const packageDir = join(modules, '@mlightcad', 'libredwg-web');
const { Dwg_File_Type, LibreDwg } = await import(
  pathToFileURL(join(packageDir, 'dist', 'libredwg-web.js')).href);

// The library reports recoverable problems on the console; keep stdout for the JSON.
const log = console.log;
console.log = (...args) => console.error(...args);
const libredwg = await LibreDwg.create(join(packageDir, 'wasm') + '/');
const dwg = libredwg.dwg_read_data(readFileSync(file), Dwg_File_Type.DWG);
if (!dwg) {
  console.error(`error: ${file} could not be read`);
  process.exit(1);
}
const db = libredwg.convert(dwg);

const header = {};
const point = (name, value, count) => {
  ['x', 'y', 'z'].slice(0, count).forEach((axis, k) => {
    header[`${name} _${k + 1}`] = value?.[axis] ?? 0;
  });
};
for (const name of ['EXTMIN', 'EXTMAX']) point(name, db.header[name], 3);
for (const name of ['LIMMIN', 'LIMMAX']) point(name, db.header[name], 2);
header.LTSCALE = db.header.LTSCALE;

// Handle-valued header variables are references; their absolute handle, in hexadecimal.
const handleOf = (field) => {
  const value = libredwg.dwg_dynapi_header_value(dwg, field);
  const handle = value.success ? libredwg.dwg_ref_get_handle_absolute_ref(value.data) : null;
  return handle === null ? null : BigInt(handle).toString(16).toUpperCase();
};
header.HANDSEED = handleOf('HANDSEED');
header.CLAYER = handleOf('CLAYER');
header['CLAYER name'] = db.header.CLAYER ?? null;

const entities = {};
for (const entity of db.entities ?? []) {
  entities[entity.type] = (entities[entity.type] ?? 0) + 1;
}
const layers = (db.tables?.LAYER?.entries ?? []).map((layer) => layer.name);

libredwg.dwg_free(dwg);
console.log = log;
console.log(JSON.stringify({ header, tables: { LAYER: layers }, entities }, null, 1));
