// The npm package node-hl7-client as an independent MLLP sender for the validation service tests:
// sends the messages of a file (separated by empty lines, segments by line ends) one after the
// other over the client's own connection handling, with the client's default settings, waiting
// for each acknowledgement, and prints each one, segments on lines of their own, followed by a
// line "----". The client's version is the first message's MSH-12.
//
// NODE_PATH=<peer>/node_modules node node_hl7_client_send.js PORT FILE
const fs = require('fs');
const { default: Client, Message } = require('node-hl7-client');

const port = Number(process.argv[2]);
const messages = fs.readFileSync(process.argv[3], 'latin1').split(/\r?\n\r?\n/)
  .map((text) => text.trim().split(/\r?\n/).join('\r'))
  .filter((text) => text.length > 0);
const version = messages[0].split('\r')[0].split('|')[11];

const client = new Client({ host: '127.0.0.1', version: version });
let waiting = null;
const connection = client.createConnection({ port: port }, async (reply) => {
  console.log(reply.getMessage().toString().split('\r').filter((s) => s.length > 0).join('\n'));
  console.log('----');
  if (waiting) waiting();
});

async function main() {
  for (let i = 0; i < messages.length; i++) {
    const answered = new Promise((resolve, reject) => {
      waiting = resolve;
      setTimeout(() => reject(new Error('no reply to message ' + (i + 1))), 20000);
    });
    await connection.sendMessage(new Message({ text: messages[i] }));
    await answered;
  }
  await connection.close();
  process.exit(0);
}
main().catch((err) => { console.error(String(err)); process.exit(3); });
