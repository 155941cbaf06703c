// Qwen Code in prompt mode against an OpenAI-compatible model server of our
// own, the hook registered for PreToolUse in the user's settings.
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';

export default {
  name: 'qwen',
  label: 'Qwen Code',
  package: '@qwen-code/qwen-code',
  agentId: 'qwen',
  dialect: 'openai-chat',
  shellCall(command) {
    return {name: 'run_shell_command', args: {command, description: 'run'}};
  },
  fetchCall(url) {
    return {name: 'web_fetch', args: {url, prompt: 'summarise'}};
  },
  register(ctx, hookCommand) {
    writeJson(path.join(ctx.home, '.qwen', 'settings.json'), {
      hooks: {
        PreToolUse: [{matcher: '*', hooks: [{type: 'command', command: hookCommand}]}],
      },
    });
  },
  command(ctx) {
    return {
      argv: [hostBin(import.meta.url, 'qwen'), '--auth-type', 'openai', '--yolo', '-p', ctx.prompt],
      env: {
        ...baseEnv(ctx),
        OPENAI_API_KEY: 'test-key',
        OPENAI_BASE_URL: `${ctx.baseUrl}/v1`,
        OPENAI_MODEL: 'fake-model',
      },
      cwd: ctx.project,
    };
  },
  extraCases: [],
};
