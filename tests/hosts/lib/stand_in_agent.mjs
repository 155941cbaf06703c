// SPDX-License-Identifier: Apache-2.0
// Starts and stops the stand-in protection agent (tools/stand_in_agent) on a
// socket inside a case's folder.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import {setTimeout as sleep} from 'node:timers/promises';

const START_WAIT_MS = 5000;
const POLL_MS = 20;

export async function startStandInAgent({program, socket, blocklist, log}) {
  const logFd = fs.openSync(log, 'a');
  const child = spawn(program, ['--socket', socket, '--blocklist', blocklist], {
    stdio: ['ignore', logFd, logFd],
  });
  fs.closeSync(logFd);
  let exited = false;
  child.on('exit', () => {
    exited = true;
  });
  for (let waited = 0; waited < START_WAIT_MS && !exited; waited += POLL_MS) {
    if (fs.existsSync(socket)) {
      return {
        stop: async () => {
          if (exited) return;
          const gone = new Promise((resolve) => child.on('exit', resolve));
          child.kill('SIGTERM');
          await gone;
        },
      };
    }
    await sleep(POLL_MS);
  }
  child.kill('SIGKILL');
  throw new Error(`the stand-in agent did not start; see ${log}`);
}
