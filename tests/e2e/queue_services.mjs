// Outside parties of the admission-queue screen for browser tests: the simulated queue server
// (build/bin/queue-sim) and a receipt printer, i.e. a raw queue of the private CUPS scheduler
// (CUPS_SERVER, started by scripts/services/cups.sh) whose socket:// device delivers each job to
// a TCP listener here.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { WAIT_BOUND_MS } from './harness.mjs';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through scripts/test`);
  return value;
}

export async function startQueueSimulator() {
  const dir = mkdtempSync(join(tmpdir(), 'kps-e2e-queue-'));
  const portFile = join(dir, 'port');
  const sim = spawn(required('KPS_QUEUE_SIM'), ['--port-file', portFile], { stdio: 'ignore' });
  const deadline = Date.now() + WAIT_BOUND_MS;
  while (!existsSync(portFile) || !readFileSync(portFile, 'utf8').endsWith('\n')) {
    if (sim.exitCode !== null) throw new Error(`queue-sim ended at start-up with code ${sim.exitCode}`);
    if (Date.now() > deadline) throw new Error(`queue-sim did not start in ${WAIT_BOUND_MS} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const port = Number(readFileSync(portFile, 'utf8'));
  return {
    url: `http://127.0.0.1:${port}`,
    async stop() {
      const exited = new Promise((resolve) => sim.once('exit', resolve));
      sim.kill('SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

function lpadmin(args) {
  const run = spawnSync('lpadmin', args, {
    env: { ...process.env, CUPS_SERVER: required('CUPS_SERVER') },
    encoding: 'utf8',
  });
  if (run.status !== 0) throw new Error(`lpadmin ${args.join(' ')}: ${run.stderr}`);
}

export async function startTestPrinter(name) {
  const jobs = [];
  const waiters = [];
  const server = createServer((socket) => {
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => {
      jobs.push(Buffer.concat(chunks));
      waiters.splice(0).forEach((wake) => wake());
      socket.end();
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const queue = `${name}-${process.pid}`;
  try {
    lpadmin(['-p', queue, '-E', '-v', `socket://127.0.0.1:${server.address().port}`]);
  } catch (error) {
    server.close(); // a listener left open would keep the test process alive
    throw error;
  }
  return {
    name: queue,
    // The bytes of the next job that reached the printer.
    async nextJob(timeoutMs = WAIT_BOUND_MS) {
      const deadline = Date.now() + timeoutMs;
      while (jobs.length === 0) {
        const left = deadline - Date.now();
        if (left <= 0) throw new Error(`no print job reached ${queue} within ${timeoutMs} ms`);
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, left);
          waiters.push(() => {
            clearTimeout(timer);
            resolve();
          });
        });
      }
      return jobs.shift();
    },
    async stop() {
      lpadmin(['-x', queue]);
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// A loopback port on which nothing listens any more.
export async function closedPort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}
