// SPDX-License-Identifier: Apache-2.0
// Registers the hook for one case the way a user does: runs qz-ostrel-setup
// with the case's HOME and project folder, and keeps what it printed in the
// case folder (setup.log). A command that fails throws, with its output.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {baseEnv} from './workspace.mjs';

// The hook's command line as the set-up tool writes it, from the programs' own
// code (qz-ostrel-facts).
function commandLine(facts, hook, agent, socket) {
  const r = spawnSync(facts, ['command-line', hook, agent, socket], {encoding: 'utf8'});
  if (r.status !== 0) {
    throw new Error(`${facts} command-line exited ${r.status ?? r.error}: ${r.stderr ?? ''}`);
  }
  return r.stdout.replace(/\n$/, '');
}

// `program` is qz-ostrel-setup, `host` its --host value, `agent` the hook's
// --agent id; the hook at `hook` is registered for the agent at `socket`.
// `facts` is qz-ostrel-facts, which writes the command line the way
// qz-ostrel-setup does.
export function makeSetupTool({program, facts, host, agent, hook, socket, ctx}) {
  const log = path.join(ctx.dir, 'setup.log');
  let scopeArgs = [];
  const run = (args) => {
    const argv = [...args, '--host', host, ...scopeArgs];
    const r = spawnSync(program, argv, {cwd: ctx.project, env: baseEnv(ctx), encoding: 'utf8'});
    fs.appendFileSync(log, `$ qz-ostrel-setup ${argv.join(' ')}\n${r.stdout ?? ''}${r.stderr ?? ''}`);
    if (r.status !== 0) {
      const said = `${r.stderr ?? ''}${r.stdout ?? ''}`.trim().split('\n')[0];
      throw new Error(`qz-ostrel-setup ${args[0]} exited ${r.status ?? r.error}: ${said}`);
    }
  };
  return {
    // The command line a hand-written registration uses: the one
    // qz-ostrel-setup would write, quoted for the host's shell.
    get command() {
      return commandLine(facts, hook, agent, socket);
    },
    // Installs in the user's configuration, or with {scope: 'project'} in the
    // project's, or with {scope: 'system'} in the host's system layer (as
    // root), there with the host's locks unless {lock: false}; remove() later
    // takes it out of the same one.
    install({scope = 'user', lock = true} = {}) {
      scopeArgs = scope === 'project' ? ['--scope', 'project', '--project-dir', ctx.project]
        : scope === 'system' ? ['--scope', 'system'] : [];
      run(['install', '--endpoint', socket, '--hook', hook, ...(lock ? [] : ['--no-lock'])]);
    },
    remove() {
      run(['remove']);
    },
  };
}
