// SPDX-License-Identifier: Apache-2.0
// Claude Code, run in print mode with the hook installed in the project's
// settings (.claude/settings.json).
import {baseEnv, hostBin} from '../lib/workspace.mjs';
import {hostOfDriver} from '../lib/host_table.mjs';

const HOST = hostOfDriver(import.meta.url);

export default {
  name: HOST.id,
  label: 'Claude Code',
  package: '@anthropic-ai/claude-code',
  agentId: HOST.id,
  dialect: 'anthropic',
  shellCall(command) {
    return {name: 'Bash', args: {command, description: 'run'}};
  },
  fetchCall(url) {
    return {name: 'WebFetch', args: {url, prompt: 'summarise'}};
  },
  register(ctx, setup) {
    setup.install({scope: 'project'});
  },
  command(ctx) {
    return {
      argv: [hostBin(ctx, 'claude'), '-p', ctx.prompt, '--output-format', 'json',
        '--permission-mode', 'bypassPermissions'],
      env: {
        ...baseEnv(ctx),
        ANTHROPIC_BASE_URL: ctx.baseUrl,
        ANTHROPIC_API_KEY: 'test-key',
        CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC: '1',
        DISABLE_TELEMETRY: '1',
        DISABLE_AUTOUPDATER: '1',
        // Bypass mode is refused to root unless the session says it is sandboxed.
        IS_SANDBOX: '1',
      },
      cwd: ctx.project,
    };
  },
  extraCases: [],
};
