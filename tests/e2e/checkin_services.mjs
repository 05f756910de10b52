// Outside parties of the check-in screens for browser tests: a fresh hospital database on the
// test MariaDB server (scripts/services/mariadb.sh) with the hospital system's table definitions
// and the sample rows of tests/fixtures, and the insurer simulator (tests/sim/insurer).
import { spawn, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { WAIT_BOUND_MS } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '../..');

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through scripts/test`);
  return value;
}

export function databaseServer() {
  return {
    host: required('KPS_TEST_DB_HOST'),
    port: Number(required('KPS_TEST_DB_PORT')),
    user: required('KPS_TEST_DB_USER'),
    password: required('KPS_TEST_DB_PASSWORD'),
  };
}

function mariadb(sql, database) {
  const server = databaseServer();
  const args = ['--no-defaults', '--batch', '--skip-column-names', '-h', server.host, '-P', String(server.port), '-u', server.user];
  if (database) args.push(database);
  const run = spawnSync('mariadb', args, {
    input: sql,
    encoding: 'utf8',
    env: { ...process.env, MYSQL_PWD: server.password },
  });
  if (run.status !== 0) throw new Error(`mariadb: ${run.stderr}`);
  return run.stdout;
}

let databases = 0;

// A database of its own for one test file: the real table definitions, the sample rows and
// `extraSql` (rows of the file's own roads). `rows(sql)` reads back what the kiosk wrote.
export function createHospitalDatabase(extraSql = '') {
  databases += 1;
  const name = `kps_e2e_${process.pid}_${databases}`;
  mariadb(`DROP DATABASE IF EXISTS \`${name}\`; CREATE DATABASE \`${name}\`;`);
  const schema = readFileSync(required('KPS_TEST_KHANZA_SCHEMA'), 'utf8');
  const sample = readFileSync(join(repo, 'tests/fixtures/khanza/sample_data.sql'), 'utf8');
  mariadb(`${schema}\n${sample}\n${extraSql}`, name);
  return {
    name,
    settings: { ...databaseServer(), database: name },
    rows: (sql) =>
      mariadb(sql, name)
        .split('\n')
        .filter(Boolean)
        .map((line) => line.split('\t')),
    exec: (sql) => mariadb(sql, name),
    drop: () => mariadb(`DROP DATABASE IF EXISTS \`${name}\`;`),
  };
}

export const INSURER_CREDENTIALS = { consId: '7788', secretKey: 'rahasia-e2e', userKey: 'uk-e2e' };

// The insurer simulator on a free loopback port, answering from `routes`.
export async function startInsurerSim(routes = []) {
  const sim = spawn(process.execPath, [join(repo, 'tests/sim/insurer/server.js'), '--port', '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: sim.stdout });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the insurer simulator never said it was listening')), WAIT_BOUND_MS);
    sim.once('exit', (code) => reject(new Error(`the insurer simulator exited with code ${code}`)));
    lines.once('line', (line) => {
      clearTimeout(timer);
      const match = /^listening (\d+)$/.exec(line);
      if (match) resolve(Number(match[1]));
      else reject(new Error(`unexpected first line from the insurer simulator: ${line}`));
    });
  });
  const url = `http://127.0.0.1:${port}`;
  const control = (method, path, body) =>
    fetch(`${url}${path}`, { method, body: body === undefined ? undefined : JSON.stringify(body) }).then((r) => r.json());
  const sim_ = {
    url,
    async setRoutes(next) {
      await control('PUT', '/__sim/fixtures', { credentials: INSURER_CREDENTIALS, routes: next });
      await control('DELETE', '/__sim/journal');
    },
    journal: () => control('GET', '/__sim/journal'),
    async stop() {
      const exited = new Promise((resolve) => sim.once('exit', resolve));
      sim.kill('SIGTERM');
      await exited;
    },
  };
  await sim_.setRoutes(routes);
  return sim_;
}

// The configuration sections that point the backend at these parties.
export function bpjsSettings(sim) {
  return {
    cons_id: INSURER_CREDENTIALS.consId,
    secret_key: INSURER_CREDENTIALS.secretKey,
    user_key: INSURER_CREDENTIALS.userKey,
    base_url_vclaim: `${sim.url}/vclaim-rest`,
    base_url_antrean: `${sim.url}/antreanrs`,
  };
}

// An insurer reply with an enciphered, compressed "response", as the real services send.
export const ok = (response, code = '200') => ({
  json: { metaData: { code, message: 'OK' }, response },
  encipher: 'uri',
});
export const refused = (code, message) => ({ json: { metaData: { code, message }, response: null } });
