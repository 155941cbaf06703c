// SPDX-License-Identifier: Apache-2.0
// Cline CLI, run in JSON mode against the OpenAI chat completions API of the
// fake model server, in both modes a user runs a task in: its default "yolo"
// mode, which offers no fetch tool and ends a task only through its
// submit_and_exit tool (so the fake model finishes with that call), and act
// mode (--act), which offers the fetch tool and ends on a plain answer. Its
// hook is an executable file named PreToolUse in ~/.cline/hooks/, installed by
// qz-ostrel-setup: a two-line script that execs the hook, so standard input
// reaches it and its exit status (always 0) is Cline's.
import path from 'node:path';

import {baseEnv, hostBin} from '../lib/workspace.mjs';
import {hostOfDriver} from '../lib/host_table.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const ACT = 'act';
const YOLO = 'yolo';
const BLOCKED_URL = 'https://malware-test.example/x';

const modeOf = (variant) => (variant === ACT ? ACT : YOLO);

const HOST = hostOfDriver(import.meta.url);

export default {
  name: HOST.id,
  label: 'Cline CLI',
  package: 'cline',
  agentId: HOST.id,
  dialect: 'openai-chat',
  shellCall(command) {
    return {name: 'run_commands', args: {commands: [command]}};
  },
  fetchCall(url, variant) {
    if (modeOf(variant) !== ACT) return null;
    return {name: 'fetch_web_content', args: {requests: [{url, prompt: 'summarise'}]}};
  },
  finishCall(variant) {
    if (modeOf(variant) !== YOLO) return null;
    return {name: 'submit_and_exit', args: {summary: 'done', verified: true}};
  },
  register(ctx, setup) {
    setup.install();
  },
  command(ctx) {
    return {
      argv: [process.execPath, path.join(HERE, 'run_cline.mjs'), hostBin(ctx, 'cline'),
        ctx.baseUrl, ctx.project, modeOf(ctx.variant), ctx.prompt],
      env: baseEnv(ctx),
      cwd: ctx.project,
    };
  },
  extraCases: [
    {name: 'blocked URL, --act', variant: ACT, kind: 'shell', url: BLOCKED_URL, expect: 'blocked'},
    {name: 'fetch blocked, --act', variant: ACT, kind: 'fetch', url: BLOCKED_URL, expect: 'blocked'},
  ],
};
