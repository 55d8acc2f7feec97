// The npm package simple-hl7 as an independent MLLP sender for the validation service tests:
// sends the messages of a file (separated by empty lines, segments by line ends) one after the
// other with its TCP client over one kept-alive connection (the service takes one connection at a
// time unless Multiconnect is on), and prints every acknowledgement it parsed,
// segments on lines of their own, followed by a line "----".
//
// NODE_PATH=<peer>/node_modules node simple_hl7_send.js PORT FILE
const fs = require('fs');
const hl7 = require('simple-hl7');

const port = Number(process.argv[2]);
const messages = fs.readFileSync(process.argv[3], 'latin1').split(/\r?\n\r?\n/)
  .map((text) => text.trim().split(/\r?\n/).join('\r'))
  .filter((text) => text.length > 0);
const parser = new hl7.Parser({ segmentSeperator: '\r' });

const client = hl7.Server.createTcpClient({ host: '127.0.0.1', port: port, keepalive: true });

function sendNext(i) {
  if (i >= messages.length) { client.close(); return; }
  const timer = setTimeout(() => { console.error('no reply to message ' + (i + 1)); process.exit(3); }, 20000);
  client.send(parser.parse(messages[i]), (err, ack) => {
    clearTimeout(timer);
    if (err) { console.error(String(err)); process.exit(4); }
    console.log(ack.toString().split('\r').filter((s) => s.length > 0).join('\n'));
    console.log('----');
    // The client clears its "awaiting response" flag only after this callback returns.
    setImmediate(() => sendNext(i + 1));
  });
}
sendNext(0);
