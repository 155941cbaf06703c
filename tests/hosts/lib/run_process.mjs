// SPDX-License-Identifier: Apache-2.0
// Runs one host program with a time limit and collects its output. The
// program gets a process group of its own, so that on a time-out or after it
// ends, whatever it left running in that group is ended too.
import {spawn} from 'node:child_process';

export function runProcess({argv, env, cwd, timeoutMs}) {
  return new Promise((resolve) => {
    const started = Date.now();
    const out = [];
    const err = [];
    let timedOut = false;
    const child = spawn(argv[0], argv.slice(1), {
      cwd, env, detached: true, stdio: ['ignore', 'pipe', 'pipe'],
    });
    const endGroup = () => {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // The group is already gone.
      }
    };
    const timer = setTimeout(() => {
      timedOut = true;
      endGroup();
    }, timeoutMs);
    child.stdout.on('data', (c) => out.push(c));
    child.stderr.on('data', (c) => err.push(c));
    const finish = (status, error) => {
      clearTimeout(timer);
      endGroup();
      resolve({
        status, timedOut, error,
        stdout: Buffer.concat(out).toString('utf8'),
        stderr: Buffer.concat(err).toString('utf8'),
        seconds: (Date.now() - started) / 1000,
      });
    };
    child.on('error', (e) => finish(null, String(e)));
    child.on('close', (code, signal) => finish(code ?? signal, undefined));
  });
}
