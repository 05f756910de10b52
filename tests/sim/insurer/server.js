#!/usr/bin/env node
// Loopback simulator of the insurer's VClaim and Antrean web services. It checks the
// signature headers of every request, answers from scripted fixtures, enciphers and
// compresses payloads the way the real services do, and keeps a journal of what it received.
// See README.md beside this file for the fixture format.
'use strict';

const fs = require('fs');
const http = require('http');
const { encipherPayload, signature } = require('./cipher');

function parseArgs(argv) {
  const args = { port: 0, fixtures: null, journal: null };
  for (let i = 2; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in args) || i + 1 >= argv.length) {
      throw new Error(`usage: server.js [--port N] [--fixtures FILE] [--journal FILE] (bad ${argv[i]})`);
    }
    args[key] = argv[i + 1];
  }
  args.port = Number(args.port);
  return args;
}

const args = parseArgs(process.argv);
let fixtures = args.fixtures ? JSON.parse(fs.readFileSync(args.fixtures, 'utf8')) : { routes: [] };
let journal = [];
// How many times each route has answered, for routes with a sequence of replies.
let answered = new Map();

function setFixtures(next) {
  fixtures = next;
  answered = new Map();
  released.clear();
}

// Control requests waiting until the journal holds `count` requests to `path`.
let awaiting = [];

function received(path) {
  return journal.filter((entry) => entry.path === path).length;
}

function answerAwaiting() {
  awaiting = awaiting.filter((w) => {
    if (received(w.path) < w.count) return true;
    send(w.res, 200, JSON.stringify(journal));
    return false;
  });
}

function record(entry) {
  journal.push(entry);
  if (args.journal) fs.appendFileSync(args.journal, JSON.stringify(entry) + '\n');
  answerAwaiting();
}

function headerValue(rawHeaders, name) {
  for (let i = 0; i < rawHeaders.length; i += 2) {
    if (rawHeaders[i].toLowerCase() === name) return rawHeaders[i + 1];
  }
  return undefined;
}

// Why the request's signature would be refused, or null when it is sound.
function signatureProblem(rawHeaders) {
  const credentials = fixtures.credentials;
  if (!credentials) return null;
  const consId = headerValue(rawHeaders, 'x-cons-id');
  const timestamp = headerValue(rawHeaders, 'x-timestamp');
  const sig = headerValue(rawHeaders, 'x-signature');
  const userKey = headerValue(rawHeaders, 'user_key');
  if (consId === undefined || timestamp === undefined || sig === undefined || userKey === undefined) {
    return 'missing signature header';
  }
  if (consId !== credentials.consId) return 'unknown consumer id';
  if (userKey !== credentials.userKey) return 'wrong user key';
  if (!/^[0-9]+$/.test(timestamp)) return 'malformed timestamp';
  const skew = fixtures.maxClockSkewSeconds ?? 300;
  if (Math.abs(Date.now() / 1000 - Number(timestamp)) > skew) return 'timestamp out of range';
  if (sig !== signature(consId, credentials.secretKey, timestamp)) return 'signature mismatch';
  return null;
}

function findRoute(method, rawPath, decodedPath) {
  const routes = fixtures.routes || [];
  for (let i = 0; i < routes.length; i++) {
    const route = routes[i];
    if (route.method && route.method.toUpperCase() !== method) continue;
    if (route.path !== undefined && route.path !== rawPath && route.path !== decodedPath) continue;
    if (route.pathRegex !== undefined && !new RegExp(route.pathRegex).test(decodedPath)) continue;
    return i;
  }
  return -1;
}

function nextReply(index) {
  const route = fixtures.routes[index];
  if (!route.replies) return route.reply || {};
  const count = answered.get(index) || 0;
  answered.set(index, count + 1);
  return route.replies[Math.min(count, route.replies.length - 1)] || {};
}

// The body text of a scripted reply, enciphered with the request's timestamp when asked.
function replyBody(reply, timestamp) {
  if (reply.body !== undefined) return reply.body;
  if (reply.json === undefined) return '';
  if (!reply.encipher) return JSON.stringify(reply.json);
  const credentials = fixtures.credentials || {};
  const json = { ...reply.json };
  json.response = encipherPayload(json.response, reply.encipher, {
    consId: credentials.consId || '',
    secretKey: reply.cipherSecret ?? credentials.secretKey ?? '',
    timestamp: reply.cipherTimestamp ?? timestamp ?? '',
  });
  return JSON.stringify(json);
}

function send(res, status, body, headers = {}) {
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', ...headers });
  res.end(body);
}

// Replies held until a test releases them by name (POST /__sim/release/<name>).
const held = new Map();
const released = new Set();

function hold(name, answer) {
  if (released.has(name)) return answer();
  if (!held.has(name)) held.set(name, []);
  held.get(name).push(answer);
  return undefined;
}

function release(name) {
  released.add(name);
  for (const answer of held.get(name) || []) answer();
  held.delete(name);
}

function control(req, res, body) {
  const releasing = req.url.match(/^\/__sim\/release\/(.+)$/);
  if (releasing && req.method === 'POST') {
    release(decodeURIComponent(releasing[1]));
    return send(res, 200, '{}');
  }
  if (req.url === '/__sim/journal' && req.method === 'GET') return send(res, 200, JSON.stringify(journal));
  if (req.url.startsWith('/__sim/await?') && req.method === 'GET') {
    const query = new URL(req.url, 'http://sim').searchParams;
    awaiting.push({ path: query.get('path'), count: Number(query.get('count') || 1), res });
    req.socket.on('close', () => { awaiting = awaiting.filter((w) => w.res !== res); });
    return answerAwaiting();
  }
  if (req.url === '/__sim/journal' && req.method === 'DELETE') {
    journal = [];
    return send(res, 200, '[]');
  }
  if (req.url === '/__sim/fixtures' && req.method === 'PUT') {
    setFixtures(JSON.parse(body));
    return send(res, 200, '{}');
  }
  return send(res, 404, JSON.stringify({ error: `no control ${req.method} ${req.url}` }));
}

// A reply that never arrives whole, after the request was received: the connection reset
// (TCP RST), closed without a response, kept open without answering, or the body cut short
// after the head announced it whole.
function fault(req, res, reply, text) {
  switch (reply.fault) {
    case 'reset':
      return req.socket.resetAndDestroy();
    case 'close':
      return req.socket.end();
    case 'hang':
      return undefined;
    case 'cut': {
      const body = Buffer.from(text);
      res.writeHead(reply.status ?? 200, {
        'Content-Type': 'application/json; charset=utf-8',
        'Content-Length': String(body.length),
      });
      return res.write(body.subarray(0, Math.floor(body.length / 2)), () => req.socket.destroy());
    }
    default:
      throw new Error(`unknown fault ${reply.fault}`);
  }
}

const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    if (req.url.startsWith('/__sim/')) return control(req, res, body);

    const rawPath = req.url.split('?')[0];
    let decodedPath = rawPath;
    try {
      decodedPath = decodeURIComponent(rawPath);
    } catch (e) {
      // A malformed escape: match on the raw path only.
    }
    const problem = signatureProblem(req.rawHeaders);
    const routeIndex = problem ? -1 : findRoute(req.method, rawPath, decodedPath);
    const headers = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    record({
      seq: journal.length + 1,
      method: req.method,
      path: rawPath,
      decodedPath,
      headers,
      body,
      signature: { valid: problem === null, problem },
      route: routeIndex < 0 ? null : routeIndex,
    });

    if (problem) {
      return send(res, 401, JSON.stringify({ metaData: { code: '401', message: problem }, response: null }));
    }
    if (routeIndex < 0) {
      const message = `no fixture for ${req.method} ${rawPath}`;
      return send(res, 404, JSON.stringify({ metaData: { code: '404', message }, response: null }));
    }
    const reply = nextReply(routeIndex);
    const text = replyBody(reply, headerValue(req.rawHeaders, 'x-timestamp'));
    const answer = () => {
      if (res.destroyed) return;
      if (reply.fault) return fault(req, res, reply, text);
      res.writeHead(reply.status ?? 200, reply.reason, {
        'Content-Type': 'application/json; charset=utf-8',
        ...(reply.headers || {}),
      });
      res.end(reply.bodyEncoding ? Buffer.from(text, reply.bodyEncoding) : text);
    };
    if (reply.holdUntil) hold(reply.holdUntil, answer);
    else if (reply.delayMs) setTimeout(answer, reply.delayMs);
    else answer();
  });
});

server.listen(args.port, '127.0.0.1', () => {
  process.stdout.write(`listening ${server.address().port}\n`);
});

process.on('SIGTERM', () => process.exit(0));
