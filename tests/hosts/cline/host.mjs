// SPDX-License-Identifier: Apache-2.0
// Cline CLI, run in JSON mode with every tool approved, against the OpenAI
// chat completions API of the fake model server. Its hook is an executable
// file named PreToolUse in ~/.cline/hooks/, installed by qz-ostrel-setup: a
// two-line script that execs the hook, so standard input reaches it and its
// exit status (always 0) is Cline's.
import path from 'node:path';

import {baseEnv, hostBin} from '../lib/workspace.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);

export default {
  name: 'cline',
  label: 'Cline CLI',
  package: 'cline',
  agentId: 'cline',
  dialect: 'openai-chat',
  shellCall(command) {
    return {name: 'run_commands', args: {commands: [command]}};
  },
  fetchCall(url) {
    return {name: 'fetch_web_content', args: {requests: [{url, prompt: 'summarise'}]}};
  },
  register(ctx, setup) {
    setup.install();
  },
  command(ctx) {
    return {
      argv: [process.execPath, path.join(HERE, 'run_cline.mjs'), hostBin(import.meta.url, 'cline'),
        ctx.baseUrl, ctx.project, ctx.prompt],
      env: baseEnv(ctx),
      cwd: ctx.project,
    };
  },
  extraCases: [],
};
