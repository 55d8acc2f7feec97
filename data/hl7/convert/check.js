#!/usr/bin/env node
// Consistency checks of the text files under data/hl7/ (no dependencies).
//
// Usage:
//   node check.js [data/hl7 dir]        (default: the folder above this script)
//
// Checks the column layout of segments.txt, datatypes.txt and tables.txt, that
// every data type used by a field or component is defined in the same version,
// that every structure line parses (balanced brackets, group names only right
// after an opening bracket) and names only segments of its version, and a few
// known values.  Ends with "N passed, N failed" and exits non-zero on failure.

'use strict';

const fs = require('fs');
const path = require('path');

const VERSIONS = ['2.2', '2.3', '2.3.1', '2.4', '2.5', '2.5.1'];
const dir = path.resolve(process.argv[2] || path.join(__dirname, '..'));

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

console.log('');
for (const ver of VERSIONS) {
  const d = data[ver];
  console.log(`${ver}: ${d.segs.size} segments, ${d.types.size} data types, ${d.structs.size} structure lines`);
}
console.log(`tables: ${tables.size} tables, ${[...tables.values()].reduce((n, t) => n + t.values.size, 0)} values`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
