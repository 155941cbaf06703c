// SPDX-License-Identifier: Apache-2.0
// Runs one Cline task as a user would from a shell: points Cline at the model
// server (`cline auth`), runs the prompt with every tool approved, in its
// default (yolo) mode or in act mode, and passes Cline's output on. Then it ends the hub daemon that Cline leaves running in
// a session of its own (found by its command line, which names this case's
// project folder), so that no process outlives the case, and copies the hook
// errors from Cline's log to standard error.
//
//   node run_cline.mjs <cline program> <model base URL> <project> <yolo|act> <prompt>
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const DAEMON_FLAG = '--cline-hub-daemon';
// Cline's own log, where a hook's cancel and its errorMessage are recorded.
const LOG = path.join(process.env.HOME ?? '', '.cline', 'data', 'logs', 'cline.log');
const [cline, baseUrl, project, mode, prompt] = process.argv.slice(2);
const MODE_ARGS = {yolo: [], act: ['--act']};

function run(args) {
  const r = spawnSync(cline, args, {cwd: project, stdio: ['ignore', 'inherit', 'inherit']});
  return r.status ?? 1;
}

function endDaemons() {
  const ps = spawnSync('ps', ['-eo', 'pid=,args='], {encoding: 'utf8'});
  for (const line of (ps.stdout ?? '').split('\n')) {
    const m = line.trim().match(/^(\d+)\s+(.*)$/);
    if (!m || !m[2].includes(DAEMON_FLAG) || !`${m[2]} `.includes(`--cwd ${project} `)) continue;
    try {
      process.kill(Number(m[1]), 'SIGTERM');
    } catch {
      // It ended on its own.
    }
  }
}

// Cline's JSON output says only that the task was aborted when a hook cancels
// a tool call; the hook's errorMessage is in its log. Shows it on stderr.
function reportHookErrors() {
  let log = '';
  try {
    log = fs.readFileSync(LOG, 'utf8');
  } catch {
    return;
  }
  for (const line of log.split('\n')) {
    let record;
    try {
      record = JSON.parse(line);
    } catch {
      continue;
    }
    if (typeof record.errorMessage === 'string') {
      process.stderr.write(`cline log: ${record.errorName ?? 'error'}: ${record.errorMessage}\n`);
    }
  }
}

let status = run(['auth', '-p', 'openai', '-k', 'test-key', '-m', 'fake-model', '-b', `${baseUrl}/v1`]);
if (status === 0) status = run(['--json', '--auto-approve', 'true', ...MODE_ARGS[mode], prompt]);
endDaemons();
reportHookErrors();
process.exit(status);
