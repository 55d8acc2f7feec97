// The comparison peer of BM_ParseSampleMessages: simple-hl7 parses the same sample files into its
// segment, field and component objects, decoding the bytes each time as our parse does, and every
// component and subcomponent is then visited; the samples are timed once more without the visit
// (the bare parse). Prints messages per second and, with --expose-gc, the JavaScript heap the
// parsed messages hold per byte of message text.
//
// node [--expose-gc] simple_hl7_bench.js SAMPLES_DIR [SECONDS] [big]
//   big: also the 10 MB base64 message and "PID" followed by 2,000,000 field separators.
'use strict';
const fs = require('fs');
const path = require('path');
const hl7 = require('simple-hl7');

const dir = process.argv[2];
const seconds = Number(process.argv[3] || 3);
const withBig = process.argv.includes('big');

// Every string below a field: repetitions, components, subcomponents.
function visitValue(v, acc) {
  if (typeof v === 'string') {
    acc.values++;
    acc.chars += v.length;
  } else if (Array.isArray(v)) {
    for (const x of v) visitValue(x, acc);
  } else if (v && v.value !== undefined) {
    visitValue(v.value, acc);
  }
}

function walk(message, acc) {
  for (const f of message.header.fields) visitValue(f, acc);
  for (const s of message.segments) {
    acc.segments++;
    for (const f of s.fields) visitValue(f, acc);
  }
}

function run(name, buffers, seconds, walked = true) {
  const parser = new hl7.Parser();
  const acc = { values: 0, chars: 0, segments: 0 };
  let messages = 0;
  let kept = 0;
  const end = process.hrtime.bigint() + BigInt(Math.round(seconds * 1e9));
  do {
    for (const b of buffers) {
      const m = parser.parse(b.toString('latin1'));
      if (walked) walk(m, acc);
      else kept += m.segments.length;
      messages++;
    }
  } while (process.hrtime.bigint() < end);
  const elapsed = Number(process.hrtime.bigint() - end) / 1e9 + seconds;
  let heapPerByte = 'n/a (run node with --expose-gc)';
  if (global.gc) {
    global.gc();
    const before = process.memoryUsage().heapUsed;
    const kept = buffers.map((b) => new hl7.Parser().parse(b.toString('latin1')));
    global.gc();
    const held = process.memoryUsage().heapUsed - before;
    const bytes = buffers.reduce((n, b) => n + b.length, 0);
    heapPerByte = (held / bytes).toFixed(2);
    if (kept.length !== buffers.length) throw new Error('lost a message');
  }
  console.log(`simple-hl7 ${name}${walked ? '' : ', bare parse'}: ` +
              `${(messages / elapsed).toFixed(1)} messages/s ` +
              `(${messages} in ${elapsed.toFixed(2)} s), heap_per_byte ${heapPerByte}, ` +
              (walked ? `values visited ${acc.values}` : `segments ${kept}`));
}

function validatedStructure(bytes) {
  const text = bytes.toString('latin1');
  const header = text.slice(0, text.search(/[\r\n]|$/));
  const type = (header.split(header.charAt(3))[8] || '').split(header.charAt(4));
  return ['ORU_R01', 'ORM_O01', 'OML_O21'].includes(`${type[0]}_${type[1]}`);
}

const files = fs.readdirSync(dir).filter((n) => n.endsWith('.hl7')).sort();
const samples = files.map((n) => fs.readFileSync(path.join(dir, n)));
run(`${files.length} samples`, samples, seconds);
// Without the walk: what a caller pays who only needs the message parsed.
run(`${files.length} samples`, samples, seconds, false);
// The bare parse of the messages BM_ParseAndValidateSamples validates (the 2.5.1 samples whose
// MSH-9 is ORU^R01, ORM^O01 or OML^O21, chosen as that benchmark chooses them): messages per
// second compare only over the same messages, and the other samples are a tenth of their size.
const validated = samples.filter((b, i) => files[i].endsWith('_v251.hl7') && validatedStructure(b));
run(`${validated.length} validated samples`, validated, seconds, false);
if (withBig) {
  const b64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const big = Buffer.alloc(10 * 1024 * 1024);
  for (let i = 0; i < big.length; i++) big[i] = b64.charCodeAt((i * 7 + Math.floor(i / 64)) % 64);
  run('10 MB base64 message', [Buffer.concat([
    Buffer.from('MSH|^~\\&|A|B|C|D|20240101||ORU^R01|1|P|2.5.1\rPID|1\rOBX|1|ED|PDF^Report||^application^pdf^Base64^'),
    big, Buffer.from('||||||F\r')])], seconds);
  run('PID + 2,000,000 field separators', [Buffer.concat([
    Buffer.from('MSH|^~\\&|A|B|C|D|20240101||ADT^A01|1|P|2.5.1\rPID'), Buffer.alloc(2000000, '|'), Buffer.from('\r')])],
      seconds);
}
