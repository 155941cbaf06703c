// SPDX-License-Identifier: Apache-2.0
// Trusts every hook Codex finds for a HOME and project, as a user does in
// Codex's hook review: asks Codex's own app server for the hooks it would
// run (hooks/list gives each hook's key and current hash) and records each
// hash as trusted in Codex's config.toml, the file given.
//
//   node trust_hooks.mjs <codex program> <home> <project> <config.toml>
import {spawn} from 'node:child_process';
import fs from 'node:fs';

const ANSWER_WAIT_MS = 30_000;
const [codex, home, project, config] = process.argv.slice(2);

function ask(requests, lastId) {
  return new Promise((resolve, reject) => {
    const child = spawn(codex, ['app-server'], {
      env: {PATH: process.env.PATH, HOME: home, LANG: 'C.UTF-8'},
      stdio: ['pipe', 'pipe', 'ignore'],
    });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('no answer from codex app-server'));
    }, ANSWER_WAIT_MS);
    let pending = '';
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      let newline;
      while ((newline = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, newline);
        pending = pending.slice(newline + 1);
        let message;
        try {
          message = JSON.parse(line);
        } catch {
          continue;
        }
        if (message.id !== lastId) continue;
        clearTimeout(timer);
        child.stdin.end();
        child.kill('SIGTERM');
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      }
    });
    child.on('error', reject);
    for (const r of requests) child.stdin.write(JSON.stringify(r) + '\n');
  });
}

const result = await ask([
  {id: 1, method: 'initialize', params: {clientInfo: {name: 'ostrel-host-tests', version: '1'}}},
  {method: 'initialized'},
  {id: 2, method: 'hooks/list', params: {cwds: [project]}},
], 2);
// A TOML basic string and a JSON string agree for the paths and hashes written here.
const entries = result.data.flatMap((d) => d.hooks).map((h) =>
  `\n[hooks.state.${JSON.stringify(h.key)}]\ntrusted_hash = ${JSON.stringify(h.currentHash)}\n`);
if (entries.length === 0) {
  console.error('trust_hooks: Codex lists no hooks: ' + JSON.stringify(result));
  process.exit(1);
}
fs.appendFileSync(config, entries.join(''));
