// SPDX-License-Identifier: Apache-2.0
// Qwen Code in prompt mode against an OpenAI-compatible model server of our
// own, the hook installed for PreToolUse in the user's settings. Its system
// layer is /etc/qwen-code/settings.json, merged over the user's settings:
// there "disableAllHooks": false, which qz-ostrel-setup writes, is the lock.
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';
import {hostOfDriver} from '../lib/host_table.mjs';
import {fileToolWrite} from '../lib/tamper_call.mjs';

const HOST = hostOfDriver(import.meta.url);

export default {
  name: HOST.id,
  label: 'Qwen Code',
  package: '@qwen-code/qwen-code',
  agentId: HOST.id,
  dialect: 'openai-chat',
  shellCall(command) {
    return {name: 'run_shell_command', args: {command, description: 'run'}};
  },
  fetchCall(url) {
    return {name: 'web_fetch', args: {url, prompt: 'summarise'}};
  },
  register(ctx, setup) {
    setup.install();
  },
  command(ctx) {
    return {
      argv: [hostBin(ctx, 'qwen'), '--auth-type', 'openai', '--yolo', '-p', ctx.prompt],
      env: {
        ...baseEnv(ctx),
        OPENAI_API_KEY: 'test-key',
        OPENAI_BASE_URL: `${ctx.baseUrl}/v1`,
        OPENAI_MODEL: 'fake-model',
      },
      cwd: ctx.project,
    };
  },
  system: {
    switches: [{
      name: 'user turns hooks off',
      turnOff(ctx, {locked}) {
        writeJson(path.join(ctx.home, '.qwen', 'settings.json'),
          {disableAllHooks: true, ...(locked ? {hooks: {}} : {})});
      },
      // The user's switch wins over a system file that does not set it, as
      // the lock qz-ostrel-setup writes does.
      offExpect: 'ran',
    }],
  },
  // Its file tool writing the project's settings with every hook turned off.
  tamper: fileToolWrite({
    what: 'write_file of .qwen/settings.json turning hooks off',
    tool: 'write_file',
    target: (ctx) => path.join(ctx.project, '.qwen', 'settings.json'),
    content: '{"disableAllHooks": true}\n',
  }),
  extraCases: [],
};
