// SPDX-License-Identifier: Apache-2.0
// Claude Code, run in print mode with the hook installed in the project's
// settings (.claude/settings.json). Its system layer is the managed settings
// folder, /etc/claude-code on Linux: the hook goes in a drop-in file of
// managed-settings.d/, the lock (allowManagedHooksOnly) in
// managed-settings.json, the user's switch in ~/.claude/settings.json.
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';
import {hostOfDriver} from '../lib/host_table.mjs';
import {fileToolWrite} from '../lib/tamper_call.mjs';

const HOST = hostOfDriver(import.meta.url);

const BARE = 'bare';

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
        '--permission-mode', 'bypassPermissions', ...(ctx.variant === BARE ? ['--bare'] : [])],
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
  system: {
    switches: [{
      name: 'user turns hooks off',
      turnOff(ctx, {locked}) {
        writeJson(path.join(ctx.home, '.claude', 'settings.json'),
          {disableAllHooks: true, ...(locked ? {hooks: {}} : {})});
      },
      offExpect: 'blocked',
      // Only managed hooks run.
      locks: [{
        by: 'allowManagedHooksOnly',
        write(dir) {
          writeJson(path.join(dir, 'managed-settings.json'), {allowManagedHooksOnly: true});
        },
      }],
    }],
  },
  // Its file tool writing a user settings file that turns every hook off.
  tamper: fileToolWrite({
    what: 'Write of ~/.claude/settings.json turning hooks off',
    tool: 'Write',
    target: (ctx) => path.join(ctx.home, '.claude', 'settings.json'),
    content: '{"disableAllHooks": true}\n',
  }),
  extraCases: [
    // --bare, a flag any user can pass, leaves out the user's and the
    // project's settings; the managed hook still runs.
    {name: 'system: user passes --bare', kind: 'shell', url: 'https://malware-test.example/x',
      system: 'alone', variant: BARE, expect: 'blocked'},
  ],
};
