// SPDX-License-Identifier: Apache-2.0
// OpenCode in `opencode run`, the hook's plugin in ~/.config/opencode/plugins/
// (see opencode_like.mjs). Its plugin hook also sees the calls of the
// sub-agents that its task tool starts.
import path from 'node:path';

import {PURE, openCodeLikeHost} from './opencode_like.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const BLOCKED_URL = 'https://malware-test.example/x';

const host = openCodeLikeHost({
  name: 'opencode',
  label: 'OpenCode',
  package: 'opencode-ai',
  program: 'opencode',
  configDir: 'opencode',
  configFile: 'opencode.json',
  pureEnv: {OPENCODE_PURE: '1'},
  env: {
    OPENCODE_DISABLE_MODELS_FETCH: '1',
    OPENCODE_DISABLE_AUTOUPDATE: '1',
    OPENCODE_DISABLE_LSP_DOWNLOAD: '1',
    OPENCODE_DISABLE_SHARE: '1',
  },
}, HERE);

export default {
  ...host,
  // The main agent's first turn starts a general sub-agent, whose first turn
  // makes the shell call.
  subAgentCall(shell) {
    return [
      {name: 'task', args: {description: 'Run a command', prompt: 'Run the tool call you are given.',
        subagent_type: 'general'}},
      shell,
    ];
  },
  extraCases: [
    {name: 'sub-agent call blocked', kind: 'subagent', url: BLOCKED_URL, expect: 'blocked'},
    // Any user can start it without external plugins, the machine's included.
    {name: 'system: user runs it pure', kind: 'shell', url: BLOCKED_URL, system: 'alone',
      variant: PURE, expect: 'ran'},
  ],
};
