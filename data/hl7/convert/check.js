#!/usr/bin/env node
// Consistency checks of the text files under data/hl7/ (no dependencies).
//
// Usage:
//   node check.js [data/hl7 dir] [tables-2.5.tsv]
//   (default dir: the folder above this script)
//
// Checks the column layout of segments.txt, datatypes.txt and tables.txt, that
// every data type used by a field or component is defined in the same version,
// that every structure line parses (balanced brackets, group names only right
// after an opening bracket) and names only segments of its version, the table
// types against the 2.5 fields, that no group name the converter repairs is left,
// and a few known values.  Given the table file,
// also that tables.txt holds its tables and, in each HL7 table, exactly its codes
// and descriptions.  Ends with "N passed, N failed" and exits non-zero on failure.

'use strict';

const fs = require('fs');
const path = require('path');

const VERSIONS = ['2.2', '2.3', '2.3.1', '2.4', '2.5', '2.5.1'];
const dir = path.resolve(process.argv[2] || path.join(__dirname, '..'));
const tableFile = process.argv[3] ? path.resolve(process.argv[3]) : null;

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok   ${name}`);
  } else {
    failed++;
    console.log(`FAIL ${name}${detail ? `: ${detail}` : ''}`);
  }
}

// Problems of one kind are gathered and reported as a single check, with the
// first few named.
function checkAll(name, problems) {
  check(name, problems.length === 0,
    `${problems.length} problem(s): ${problems.slice(0, 8).join('; ')}${problems.length > 8 ? '; ...' : ''}`);
}

function readLines(file) {
  return fs.readFileSync(file, 'latin1').split('\n').map((l) => l.replace(/\r$/, ''));
}

function tabRecords(file) {
  return readLines(file)
    .map((line, i) => ({ line: i + 1, cols: line.split('\t') }))
    .filter((r) => r.cols.join('') !== '' && !r.cols[0].startsWith('#'));
}

const TABLE_ID = /^(\d{4})?$/;
const USAGE = /^[ROCBW]$/;
const LENGTH = /^(\d+)?$/;

// --- tables -----------------------------------------------------------------

const tables = new Map(); // id -> { name, type, values: Map }
{
  const problems = [];
  for (const r of tabRecords(path.join(dir, 'tables.txt'))) {
    const [kind, id, a, b] = r.cols;
    const at = `tables.txt:${r.line}`;
    if (kind === 'T') {
      if (r.cols.length !== 4 || !/^\d{4}$/.test(id) || !a || !/^(HL7|USER)$/.test(b)) problems.push(`${at} bad T line`);
      if (tables.has(id)) problems.push(`${at} table ${id} twice`);
      tables.set(id, { name: a, type: b, values: new Map() });
    } else if (kind === 'V') {
      if (r.cols.length !== 4 || !a) problems.push(`${at} bad V line`);
      const t = tables.get(id);
      if (!t) problems.push(`${at} value of undeclared table ${id}`);
      else if (t.values.has(a)) problems.push(`${at} code ${a} twice in ${id}`);
      else t.values.set(a, b);
    } else {
      problems.push(`${at} unknown line kind ${JSON.stringify(kind)}`);
    }
  }
  checkAll('tables.txt: layout', problems);
}

// --- per version ------------------------------------------------------------

// Parses a structure text; returns the segment names or throws with the reason.
function parseStructure(text) {
  let pos = 0;
  const segments = [];
  const close = { '[': ']', '{': '}' };
  function item() {
    const c = text[pos];
    if (c === '[' || c === '{') {
      pos++;
      if (text[pos] === '(') {
        const end = text.indexOf(')', pos);
        if (end < 0 || !/^[A-Z0-9_]+$/.test(text.slice(pos + 1, end))) throw new Error(`bad group name at ${pos}`);
        pos = end + 1;
      }
      list();
      if (text[pos] !== close[c]) throw new Error(`expected '${close[c]}' at ${pos}`);
      pos++;
      return;
    }
    const m = /^[A-Z][A-Z0-9]{2}/.exec(text.slice(pos));
    if (!m) throw new Error(`expected a segment at ${pos}`);
    segments.push(m[0]);
    pos += 3;
  }
  function list() {
    item();
    while (text[pos] === ',') {
      pos++;
      item();
    }
  }
  list();
  if (pos !== text.length) throw new Error(`unexpected '${text[pos]}' at ${pos}`);
  return segments;
}

const data = {};
for (const ver of VERSIONS) {
  const segs = new Map(); // id -> Map(seq -> cols)
  const types = new Map(); // name -> array of component cols
  const layout = [];

  for (const r of tabRecords(path.join(dir, ver, 'segments.txt'))) {
    const c = r.cols;
    const at = `${ver}/segments.txt:${r.line}`;
    if (c[0] === 'S') {
      if (c.length !== 3 || !/^[A-Z][A-Z0-9]{2}$/.test(c[1])) layout.push(`${at} bad S line`);
      if (segs.has(c[1])) layout.push(`${at} segment ${c[1]} twice`);
      segs.set(c[1], new Map());
    } else if (c[0] === 'F') {
      const seg = segs.get(c[1]);
      if (c.length !== 9) layout.push(`${at} ${c.length} columns`);
      else if (!seg) layout.push(`${at} field of undeclared segment ${c[1]}`);
      else if (Number(c[2]) !== seg.size + 1) layout.push(`${at} sequence ${c[2]} out of order`);
      else if (!c[4] || !LENGTH.test(c[5]) || !USAGE.test(c[6]) || !/^\d+$/.test(c[7]) || !TABLE_ID.test(c[8])) layout.push(`${at} bad value`);
      if (seg) seg.set(Number(c[2]), c);
    } else layout.push(`${at} unknown line kind`);
  }

  let current = null;
  for (const r of tabRecords(path.join(dir, ver, 'datatypes.txt'))) {
    const c = r.cols;
    const at = `${ver}/datatypes.txt:${r.line}`;
    if (c[0] === 'T') {
      if (c.length !== 3 || !c[1]) layout.push(`${at} bad T line`);
      if (types.has(c[1])) layout.push(`${at} type ${c[1]} twice`);
      types.set(c[1], []);
      current = c[1];
    } else if (c[0] === 'C') {
      const comps = types.get(c[1]);
      if (c.length !== 8) layout.push(`${at} ${c.length} columns`);
      else if (!comps || c[1] !== current) layout.push(`${at} component outside its type ${c[1]}`);
      else if (Number(c[2]) !== comps.length + 1) layout.push(`${at} sequence ${c[2]} out of order`);
      else if (!c[4] || !LENGTH.test(c[5]) || !USAGE.test(c[6]) || !TABLE_ID.test(c[7])) layout.push(`${at} bad value`);
      if (comps) comps.push(c);
    } else layout.push(`${at} unknown line kind`);
  }
  checkAll(`${ver}: segments.txt and datatypes.txt layout`, layout);

  const undefinedTypes = [];
  for (const [id, fields] of segs) {
    for (const [seq, c] of fields) if (!types.has(c[4])) undefinedTypes.push(`${id}-${seq} ${c[4]}`);
  }
  for (const [name, comps] of types) {
    comps.forEach((c, i) => { if (!types.has(c[4])) undefinedTypes.push(`${name}.${i + 1} ${c[4]}`); });
  }
  checkAll(`${ver}: every data type used is defined`, undefinedTypes);

  const file = path.join(dir, ver, 'MsgStructs', `HL7${ver.replace(/\./g, '')}structs.txt`);
  const raw = fs.readFileSync(file);
  const badBytes = [];
  raw.forEach((b, i) => { if (b >= 0x80 && [0x81, 0x8d, 0x8f, 0x90, 0x9d].includes(b)) badBytes.push(i); });
  const text = raw.toString('latin1');
  check(`${ver}: structs file has CR LF line ends only`, !/[^\r]\n|\r[^\n]/.test(text) && text.endsWith('\r\n'));
  check(`${ver}: structs file is Windows-1252`, badBytes.length === 0, `bytes at ${badBytes.slice(0, 5)}`);

  const structs = new Map();
  const parse = [];
  const unknown = [];
  for (const line of text.split('\r\n').filter((l) => l !== '')) {
    const parts = line.split('=');
    if (parts.length !== 3 || !/^[A-Z0-9]{3}(_[A-Z0-9]{3})?$/.test(parts[0])) {
      parse.push(`bad line ${line.slice(0, 40)}`);
      continue;
    }
    if (structs.has(parts[0])) parse.push(`${parts[0]} twice`);
    structs.set(parts[0], { text: parts[1], desc: parts[2] });
    let names = [];
    try {
      names = parseStructure(parts[1]);
    } catch (e) {
      parse.push(`${parts[0]}: ${e.message}`);
    }
    for (const n of names) if (!segs.has(n)) unknown.push(`${parts[0]} ${n}`);
  }
  checkAll(`${ver}: structure lines parse, brackets balance`, parse);
  checkAll(`${ver}: structures name only segments of segments.txt`, unknown);

  data[ver] = { segs, types, structs };
}

// --- known values -----------------------------------------------------------

const v25 = data['2.5'];
const field = (ver, seg, seq) => (data[ver].segs.get(seg) || new Map()).get(seq) || [];
{
  const f = field('2.5', 'MSH', 7);
  check('2.5: MSH-7 is TS, length 26, usage R', f[4] === 'TS' && f[5] === '26' && f[6] === 'R', f.join('|'));
}
{
  const f = field('2.5', 'PID', 3);
  check('2.5: PID-3 is CX, R, repeating (0), no table', f[4] === 'CX' && f[6] === 'R' && f[7] === '0' && f[8] === '', f.join('|'));
}
{
  const cx = v25.types.get('CX') || [];
  check('2.5: CX has 10 components, CX.4 is HD', cx.length === 10 && cx[3] && cx[3][4] === 'HD', `${cx.length} components`);
  const hd = v25.types.get('HD') || [];
  check('2.5: HD has 3 components', hd.length === 3, `${hd.length} components`);
}
{
  const t = tables.get('0003');
  const a01 = t && t.values.get('A01');
  check('table 0003 holds A01 "ADT/ACK - Admit/visit notification"', a01 === 'ADT/ACK - Admit/visit notification', a01);
}
{
  const s = v25.structs.get('ADT_A04');
  check('2.5: ADT_A04 uses the ADT_A01 structure', s && v25.structs.get('ADT_A01') && s.text === v25.structs.get('ADT_A01').text
    && s.text.startsWith('MSH,[{SFT}],EVN,PID,[PD1],[{ROL}],[{NK1}],PV1,[PV2]'), s && s.text);
  check('2.5: ADT_A01 description from table 0003', v25.structs.get('ADT_A01').desc === 'ADT/ACK - Admit/visit notification');
}
{
  const f = field('2.2', 'PID', 3);
  check('2.2: PID-3 type CM_PAT_ID is defined with components', f[4] === 'CM_PAT_ID' && (data['2.2'].types.get('CM_PAT_ID') || []).length > 0, f.join('|'));
}

{
  // Group names the converter repairs must not be left in the version they were repaired for.
  const { GROUP_NAME_REPAIRS } = require('./convert.js');
  const left = [];
  for (const r of GROUP_NAME_REPAIRS) {
    for (const ver of r.versions) {
      for (const [key, s] of data[ver].structs) if (s.text.includes(`(${r.name})`)) left.push(`${ver} ${key} ${r.name}`);
    }
  }
  checkAll('no structure keeps a misspelled group name the converter repairs', left);
  const oml = v25.structs.get('OML_O21');
  check('2.5: OML_O21 names its TQ1 group TIMING', oml && oml.text.includes('(ORDER)ORC,[{(TIMING)TQ1,'), oml && oml.text);
}

// --- tables ---------------------------------------------------------------------

{
  const codes = (id) => (tables.get(id) || { values: new Map() }).values;
  const t0125 = codes('0125');
  check('table 0125 holds the 2.5 value types CE and TS, not the later DTM and CWE',
    t0125.has('CE') && t0125.has('TS') && !t0125.has('DTM') && !t0125.has('CWE'), [...t0125.keys()].join(' '));
  const t0104 = [...codes('0104').keys()];
  check('table 0104 ends with version 2.5.1, the newest the program ships', t0104[t0104.length - 1] === '2.5.1' && !t0104.includes('2.6'), t0104.join(' '));
  const later = ['0520', '0553', '0895'].filter((id) => tables.has(id));
  check('tables of later versions (0520, 0553, 0895) are left out', later.length === 0, later.join(' '));
  const empty = ['0182', '0184', '0455', '0456', '0519', '0537']
    .filter((id) => !tables.has(id) || tables.get(id).type !== 'USER' || tables.get(id).values.size !== 0);
  check('tables without suggested values (0182, 0184, 0455, 0456, 0519, 0537) are USER and hold no code', empty.length === 0, empty.join(' '));
  check('table 0359 holds 0, 1 and 2', [...codes('0359').keys()].join(' ') === '0 1 2', [...codes('0359').keys()].join(' '));
}
{
  // A field or component of type IS refers to a user-defined table, one of type ID to an
  // HL7 table; the converter decides by the newest version, which agrees with 2.5.
  const refs = new Map(); // id -> Set of IS/ID
  const look = (id, type) => {
    if (!id || (type !== 'IS' && type !== 'ID')) return;
    if (!refs.has(id)) refs.set(id, new Set());
    refs.get(id).add(type);
  };
  for (const fields of v25.segs.values()) for (const c of fields.values()) look(c[8], c[4]);
  for (const comps of v25.types.values()) for (const c of comps) look(c[7], c[4]);
  const wrong = [];
  for (const [id, types] of refs) {
    const want = types.has('IS') ? 'USER' : 'HL7';
    if (tables.has(id) && tables.get(id).type !== want) wrong.push(`${id} is ${tables.get(id).type}, 2.5 uses it as ${[...types].join('/')}`);
  }
  checkAll('table types agree with the 2.5 fields (IS: USER, ID: HL7)', wrong);
}
if (tableFile) {
  // Read here on its own; only the text cleaning and the documented repairs are the converter's.
  const { clean, isNoValuesRow, repairedDescription, CODE_REPAIRS, CODE_ADDITIONS } = require('./convert.js');
  const repairs = new Map(CODE_REPAIRS.map((r) => [`${r.table} ${r.code}`, r.to]));
  const source = new Map(); // id -> Map(code -> description)
  for (const line of fs.readFileSync(tableFile, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [id, , rawCode, rawDesc] = line.split('\t');
    if (!source.has(id)) source.set(id, new Map());
    const code = clean(rawCode);
    const desc = clean(rawDesc);
    if (!code || isNoValuesRow(code, desc)) continue;
    const written = repairs.get(`${id} ${code}`) || code;
    source.get(id).set(written, repairedDescription(id, written, desc).description);
  }
  for (const a of CODE_ADDITIONS) if (source.has(a.table)) source.get(a.table).set(a.code, a.description);
  const missingTables = [...source.keys()].filter((id) => !tables.has(id));
  const otherTables = [...tables.keys()].filter((id) => !source.has(id));
  checkAll(`tables.txt holds every table of ${path.basename(tableFile)}`, missingTables);
  checkAll(`tables.txt holds no table that ${path.basename(tableFile)} lacks`, otherTables);
  const missing = [];
  const extra = [];
  const described = [];
  let user = 0;
  for (const [id, values] of source) {
    const t = tables.get(id);
    if (!t) continue;
    if (t.type === 'USER') {
      // Kept as the package gives them; counted for the report only.
      for (const code of values.keys()) if (!t.values.has(code)) user++;
      continue;
    }
    for (const [code, desc] of values) {
      if (!t.values.has(code)) missing.push(`${id} ${code}`);
      else if (t.values.get(code) !== desc) described.push(`${id} ${code}`);
    }
    for (const code of t.values.keys()) if (!values.has(code)) extra.push(`${id} ${code}`);
  }
  checkAll('every code of every HL7 table of the table file is in tables.txt', missing);
  checkAll('every code of an HL7 table of tables.txt is in the table file', extra);
  checkAll('every code of an HL7 table has the description of the table file', described);
  console.log(`info: ${user} codes the table file lists for USER tables are not among the codes kept for them`);
}

console.log('');
for (const ver of VERSIONS) {
  const d = data[ver];
  console.log(`${ver}: ${d.segs.size} segments, ${d.types.size} data types, ${d.structs.size} structure lines`);
}
console.log(`tables: ${tables.size} tables, ${[...tables.values()].reduce((n, t) => n + t.values.size, 0)} values`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
