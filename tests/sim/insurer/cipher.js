// The insurer's side of the protocol, written independently of the kiosk: the request
// signature and the enciphering of reply payloads (LZ-string from the npm package, then
// AES-256-CBC keyed with SHA-256 of consumer id + secret + the request's timestamp).
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const LZString = require('lz-string');

function signature(consId, secretKey, timestamp) {
  return crypto.createHmac('sha256', secretKey).update(`${consId}&${timestamp}`).digest('base64');
}

function compress(text, form) {
  switch (form) {
    case 'uri':
      return LZString.compressToEncodedURIComponent(text);
    case 'base64':
      return LZString.compressToBase64(text);
    case 'raw':
      return LZString.compress(text);
    case 'plain':
      return text;
    default:
      throw new Error(`unknown compression form ${form}`);
  }
}

// Base64 ciphertext of `payload` (a text as it is, any other value as its JSON text).
function encipherPayload(payload, form, { consId, secretKey, timestamp }) {
  const text = typeof payload === 'string' ? payload : JSON.stringify(payload);
  const key = crypto.createHash('sha256').update(`${consId}${secretKey}${timestamp}`, 'utf8').digest();
  const cipher = crypto.createCipheriv('aes-256-cbc', key, key.subarray(0, 16));
  return Buffer.concat([cipher.update(Buffer.from(compress(text, form), 'utf8')), cipher.final()]).toString('base64');
}

module.exports = { compress, encipherPayload, signature };

// Command line, for tests of the decoder: reads the payload text from standard input and
// prints its ciphertext: node cipher.js FORM CONS_ID SECRET TIMESTAMP
if (require.main === module) {
  const [form, consId, secretKey, timestamp] = process.argv.slice(2);
  const input = fs.readFileSync(0, 'utf8');
  process.stdout.write(encipherPayload(input, form, { consId, secretKey, timestamp }));
}
