// Reads a DWG file with LibreDWG (the WebAssembly build from npm) and prints what it found as
// JSON: header variables under the names of our header store ("EXTMIN _1" ...), the handle
// values, the names of the layers, the count of entities by type, and every simple entity of the
// file (whatever block holds it) with its handle and its coordinates in the order of our fields,
// with the texts, insert points, vertices and LWPOLYLINE points among them. Then the entry names
// of the named-object dictionary, and the layer, text-style (with the strings of its extended
// data), linetype, viewport, dimension-style, block and application records with the fields our
// records compare, the layouts and the sort tables, and the image definitions.
// With "--time RUNS" after the file it prints only the best time of RUNS reads, in seconds (the
// DWG load benchmark compares itself with it). A test tool: the DWG tests
// compare our reader with it. Usage: node dwg_peer.mjs NODE_MODULES_DIR FILE.DWG
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, file, mode, runs] = process.argv.slice(2);
const packageDir = join(modules, '@mlightcad', 'libredwg-web');
const { Dwg_File_Type, LibreDwg } = await import(
  pathToFileURL(join(packageDir, 'dist', 'libredwg-web.js')).href);

// The library reports recoverable problems on the console; keep stdout for the JSON.
const log = console.log;
console.log = (...args) => console.error(...args);
const libredwg = await LibreDwg.create(join(packageDir, 'wasm') + '/');
if (mode === '--time') {
  let best = Infinity;
  for (let i = 0; i < Number(runs); i++) {
    const start = process.hrtime.bigint();
    const read = libredwg.dwg_read_data(readFileSync(file), Dwg_File_Type.DWG);
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
    if (!read) process.exit(1);
    libredwg.dwg_free(read);
  }
  log(best);
  process.exit(0);
}
// The library warns of a file it read with errors; their code is kept for the output.
let readError = 0;
const warn = console.warn;
console.warn = (...args) => {
  if (String(args[0]).startsWith('Open dwg file with error code')) readError = Number(args[1]);
  warn(...args);
};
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

// The simple entities by object, in the field order of our classes: type number, handle (hex)
// and the numbers as one text (so that each object takes three lines of the output).
const xyz = (p) => [p?.x ?? 0, p?.y ?? 0, p?.z ?? 0];
const xy = (p) => [p?.x ?? 0, p?.y ?? 0];
const simple = {
  17: (f) => [...xyz(f('center')), f('radius'), f('thickness'), ...xyz(f('extrusion')),
    f('start_angle'), f('end_angle')],
  18: (f) => [...xyz(f('center')), f('radius'), f('thickness'), ...xyz(f('extrusion'))],
  19: (f) => [...xyz(f('start')), ...xyz(f('end')), f('thickness'), ...xyz(f('extrusion'))],
  27: (f) => [f('x'), f('y'), f('z'), f('thickness'), ...xyz(f('extrusion')), f('x_ang')],
  28: (f) => [...xyz(f('corner1')), ...xyz(f('corner2')), ...xyz(f('corner3')),
    ...xyz(f('corner4')), f('invis_flags')],
  31: (f) => [f('thickness'), f('elevation'), ...xy(f('corner1')), ...xy(f('corner2')),
    ...xy(f('corner3')), ...xy(f('corner4')), ...xyz(f('extrusion'))],
  35: (f) => [...xyz(f('center')), ...xyz(f('sm_axis')), ...xyz(f('extrusion')),
    f('axis_ratio'), f('start_angle'), f('end_angle')],
  40: (f) => [...xyz(f('point')), ...xyz(f('vector'))],
  41: (f) => [...xyz(f('point')), ...xyz(f('vector'))],
  1: (f) => [...xy(f('ins_pt')), f('height'), f('rotation')],
  2: (f) => [...xy(f('ins_pt')), f('height'), f('rotation')],
  7: (f) => [...xyz(f('ins_pt')), ...xyz(f('scale')), f('rotation')],
  10: (f) => [...xyz(f('point')), f('start_width'), f('end_width'), f('bulge')],
  11: (f) => [...xyz(f('point'))],
  44: (f) => [...xyz(f('ins_pt')), f('text_height'), f('rect_width')],
  34: (f) => [...xyz(f('center')), f('width'), f('height')],
  78: (f) => [f('is_solid_fill'), f('num_paths'), f('num_seeds'), f('scale_spacing'),
    f('num_deflines')],
  77: (f, handle) => (lwPolylines.get(handle)?.vertices ?? []).flatMap((v) => [v.x, v.y,
    v.bulge ?? 0]),
};
// Splines, leaders, multilines and dimensions: the knots, control points and fit points of a
// spline, the vertices of a leader and of a multiline, the block handle of a dimension.
const annotations = {
  36: (f) => [...libredwg.dwg_ptr_to_double_array(f('knots'), f('num_knots')),
    ...libredwg.dwg_ptr_to_point4d_array(f('ctrl_pts'), f('num_ctrl_pts')).flatMap(xyz),
    ...libredwg.dwg_ptr_to_point3d_array(f('fit_pts'), f('num_fit_pts')).flatMap(xyz)],
  45: (f) => (f('num_points') > 0
    ? libredwg.dwg_ptr_to_point3d_array(f('points'), f('num_points')).flatMap(xyz) : []),
  47: (f) => libredwg.dwg_ptr_to_mline_vertex_array(f('verts'), f('num_verts'))
    .flatMap((v) => xyz(v.vertex)),
};
for (let type = 20; type <= 26; type++) {
  annotations[type] = (f) => [libredwg.dwg_ref_get_handle_absolute_ref(f('block')) ?? 0];
}
Object.assign(simple, annotations);
// The text of TEXT, ATTRIB and MTEXT, as the hexadecimal of its UTF-8 bytes, and its bytes as
// the file stores them ("bytes").
const textField = { 1: 'text_value', 2: 'text_value', 44: 'text' };
// LWPOLYLINE points come from the converted drawing, by handle.
const lwPolylines = new Map();
const collect = (list) => {
  for (const entity of list ?? []) {
    if (entity.type === 'LWPOLYLINE') lwPolylines.set(entity.handle, entity);
  }
};
collect(db.entities);
for (const record of db.tables?.BLOCK_RECORD?.entries ?? []) collect(record.entities);
const objects = [];
const count = libredwg.dwg_get_num_objects(dwg);
for (let i = 0; i < count; i++) {
  const obj = libredwg.dwg_get_object(dwg, i);
  const type = obj ? libredwg.dwg_object_get_fixedtype(obj) : -1;
  const values = simple[type];
  const tio = values ? libredwg.dwg_object_to_entity_tio(obj) : 0;
  if (!tio) continue;
  const field = (name) => libredwg.dwg_dynapi_entity_data(tio, name);
  const handle = libredwg.dwg_obj_get_handle_value(obj);
  const hex = handle === null ? '0' : BigInt(handle).toString(16).toUpperCase();
  const entry = { type, handle: hex,
    values: values(field, hex).map((v) => Number(v ?? 0)).join(' ') };
  if (textField[type]) {
    entry.text = Buffer.from(String(field(textField[type]) ?? ''), 'utf8').toString('hex');
    const stored = libredwg.dwg_dynapi_entity_value(tio, textField[type]);
    entry.bytes = Buffer.from(Object.values(stored?.bin ?? {})).toString('hex');
  }
  objects.push(entry);
}

// The table records by object: a "record" line with the type number opens each.
const recordFields = {
  49: () => ({}),
  51: (f) => {
    const ltype = f('ltype');
    let linetype = null;
    try {
      linetype = ltype ? libredwg.dwg_ref_get_object_name(ltype) : null;
    } catch {
      linetype = null;
    }
    return { colour: f('color')?.index ?? 0, off: f('off') ? 1 : 0, frozen: f('frozen') ? 1 : 0,
      linetype };
  },
  53: (f, tio) => ({ font: f('font_file') ?? '', bigFont: f('bigfont_file') ?? '',
    xdataStrings: xdataStrings(tio) }),
  57: () => ({}),
  67: () => ({}),
  65: () => ({}),
  69: (f) => ({ dimscale: Number(f('DIMSCALE') ?? 0), dimtxt: Number(f('DIMTXT') ?? 0) }),
};
// The string items of an object's extended data as the library decoded them: the handle of
// the application (hex), the code page it read and the text as the hexadecimal of its bytes. The
// library hands out no reader of an object's extended data, so the records are read from its
// memory: Dwg_Eed is { BS size; Dwg_Handle handle at 8 (its value at 16); Dwg_Eed_Data *data at 32 }
// in 40 bytes, and a string item is { RC code 0; RS length; RS codepage; the bytes }.
const xdataStrings = (tio) => {
  const wasm = libredwg.wasmInstance;
  const count = libredwg.dwg_dynapi_common_value(tio, 'num_eed')?.data ?? 0;
  const eed = libredwg.dwg_dynapi_common_value(tio, 'eed')?.data ?? 0;
  const word = (at) => wasm.HEAPU8[at] | (wasm.HEAPU8[at + 1] << 8);
  const strings = [];
  let application = '0';
  for (let k = 0; k < count && eed; k++) {
    const at = eed + 40 * k;
    if (word(at) !== 0) application = (wasm.HEAPU32[(at + 16) >> 2] >>> 0).toString(16).toUpperCase();
    const data = wasm.HEAPU32[(at + 32) >> 2];
    if (!data || wasm.HEAPU8[data] !== 0) continue;
    const length = word(data + 1);
    strings.push({ application, codePage: word(data + 3),
      text: Buffer.from(wasm.HEAPU8.slice(data + 5, data + 5 + length)).toString('hex') });
  }
  return strings;
};
// The image definitions: the file name, the image size in pixels and the size of a pixel.
const imageDefinitions = [];
const records = [];
for (let i = 0; i < count; i++) {
  const obj = libredwg.dwg_get_object(dwg, i);
  const type = obj ? libredwg.dwg_object_get_fixedtype(obj) : -1;
  const fields = recordFields[type];
  const tio = fields || type === 648 ? libredwg.dwg_object_to_object_tio(obj) : 0;
  if (!tio) continue;
  const field = (name) => libredwg.dwg_dynapi_entity_data(tio, name);
  const handle = libredwg.dwg_obj_get_handle_value(obj);
  const hex = handle === null ? '0' : BigInt(handle).toString(16).toUpperCase();
  if (type === 648) {
    imageDefinitions.push({ imageDefinition: hex, file: field('file_path') ?? '',
      size: xy(field('image_size')).join(' '), pixel: xy(field('pixel_size')).join(' ') });
    continue;
  }
  records.push({ record: type, handle: hex, name: field('name') ?? '', ...fields(field, tio) });
}

// The entry names of the named-object dictionary, in file order, joined by "|". The names are
// read as the 8-bit texts they are (the library's own text helper takes them for UTF-16).
const rootHandle = handleOf('DICTIONARY_NAMED_OBJECT');
let rootDictionary = null;
for (let i = 0; i < count && rootHandle !== null; i++) {
  const obj = libredwg.dwg_get_object(dwg, i);
  const handle = obj ? libredwg.dwg_obj_get_handle_value(obj) : null;
  if (handle === null || BigInt(handle).toString(16).toUpperCase() !== rootHandle) continue;
  const tio = libredwg.dwg_object_to_object_tio(obj);
  const texts = libredwg.dwg_dynapi_entity_data(tio, 'texts');
  const wasm = libredwg.wasmInstance;
  const names = [];
  for (let k = 0; k < libredwg.dwg_dynapi_entity_data(tio, 'numitems'); k++) {
    names.push(wasm.UTF8ToString(wasm.HEAPU32[(texts >> 2) + k]));
  }
  rootDictionary = names.join('|');
}

// The layouts with their names and tab orders and the sort tables with their entry counts. Their
// keys are their own, so the readers of the lists above pass them over.
const layouts = [];
for (let i = 0; i < count; i++) {
  const obj = libredwg.dwg_get_object(dwg, i);
  const type = obj ? libredwg.dwg_object_get_fixedtype(obj) : -1;
  if (type !== 82 && type !== 714) continue;
  const tio = libredwg.dwg_object_to_object_tio(obj);
  if (!tio) continue;
  const field = (name) => libredwg.dwg_dynapi_entity_data(tio, name);
  const handle = BigInt(libredwg.dwg_obj_get_handle_value(obj) ?? 0).toString(16).toUpperCase();
  layouts.push(type === 82
    ? { layout: handle, layoutName: field('layout_name') ?? '', tabOrder: field('tab_order') }
    : { sortTable: handle, sortEntries: field('num_ents') });
}

// The entity chain of every block record as the library decoded its links: the handles reached
// from the record's first entity along the next-entity links (the next handle for an entity
// without links), in order, up to a link that names no object of the file. Then the number of previous- and next-entity links that name a handle
// the file does not hold, and the dictionary variables with their values.
const wasm = libredwg.wasmInstance;
const hexOf = (obj) => BigInt(libredwg.dwg_obj_get_handle_value(obj) ?? 0).toString(16).toUpperCase();
const linkTarget = (value) => (value.success && value.data
  ? Number(libredwg.dwg_ref_get_absref(value.data) ?? 0) : 0);
const chains = [];
let danglingLinks = 0;
const dictionaryVariables = [];
for (let i = 0; i < count; i++) {
  const obj = libredwg.dwg_get_object(dwg, i);
  const type = obj ? libredwg.dwg_object_get_fixedtype(obj) : -1;
  if (type === 49) {
    const reached = [];
    const record = libredwg.dwg_object_to_object_tio(obj);
    const last = linkTarget(libredwg.dwg_dynapi_entity_value(record, 'last_entity'));
    let target = linkTarget(libredwg.dwg_dynapi_entity_value(record, 'first_entity'));
    for (let entity = target ? wasm.dwg_resolve_handle_silent(dwg, BigInt(target)) : 0;
      entity && reached.length <= count;) {
      reached.push(hexOf(entity));
      // An entity without links has its neighbours at the handles next to its own.
      const tio = libredwg.dwg_object_to_entity_tio(entity);
      const own = Number(libredwg.dwg_obj_get_handle_value(entity) ?? 0);
      target = libredwg.dwg_dynapi_common_value(tio, 'nolinks').data
        ? (own === last ? 0 : own + 1)
        : linkTarget(libredwg.dwg_dynapi_common_value(tio, 'next_entity'));
      entity = target ? wasm.dwg_resolve_handle_silent(dwg, BigInt(target)) : 0;
    }
    chains.push({ chain: hexOf(obj), reached: reached.join(' ') });
  } else if (type === 624) {
    const tio = libredwg.dwg_object_to_object_tio(obj);
    dictionaryVariables.push({ variable: hexOf(obj),
      variableValue: libredwg.dwg_dynapi_entity_data(tio, 'strvalue') ?? '' });
  }
  const tio = obj ? libredwg.dwg_object_to_entity_tio(obj) : 0;
  for (const link of tio ? ['prev_entity', 'next_entity'] : []) {
    const target = linkTarget(libredwg.dwg_dynapi_common_value(tio, link));
    if (target && !wasm.dwg_resolve_handle_silent(dwg, BigInt(target))) danglingLinks++;
  }
}

// Every object of the file counted by its type number (class-based types by their fixed number).
const typeCounts = {};
for (let i = 0; i < count; i++) {
  const obj = libredwg.dwg_get_object(dwg, i);
  const type = obj ? libredwg.dwg_object_get_fixedtype(obj) : -1;
  typeCounts[`type ${type}`] = (typeCounts[`type ${type}`] ?? 0) + 1;
}

libredwg.dwg_free(dwg);
console.log = log;
console.log(JSON.stringify({ header, tables: { LAYER: layers }, entities, rootDictionary, objects,
  records, layouts, imageDefinitions, chains, danglingLinks, dictionaryVariables, readError, typeCounts }, null, 1));
