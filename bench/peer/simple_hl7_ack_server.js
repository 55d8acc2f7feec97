// The comparison peer of BM_ServiceAdtA01: simple-hl7's TCP server on a port, answering every
// message with the bare ACK it builds itself; it validates nothing.
//
// node simple_hl7_ack_server.js PORT
'use strict';
const hl7 = require('simple-hl7');

const app = hl7.tcp();
app.use((req, res) => res.end());
app.use((err, req, res) => { if (res) res.end(); });
app.start(Number(process.argv[2]), 'latin1');
