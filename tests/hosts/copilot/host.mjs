// GitHub Copilot CLI in prompt mode with a model of our own (its
// bring-your-own-model mode, no GitHub account). The hook is registered at user
// level for the camelCase preToolUse event; the variants register it for the
// PascalCase PreToolUse event, or in the repository's .github/hooks/ folder.
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';

const HOOK_FILE = 'quorlix.json';
const BLOCKED_URL = 'https://malware-test.example/x';

// Where each variant registers the hook, for which event spelling, and the
// entry member that holds the command line.
const REGISTRATIONS = {
  user: {folder: (ctx) => path.join(ctx.home, '.copilot', 'hooks'), event: 'preToolUse', member: 'bash'},
  pascal: {folder: (ctx) => path.join(ctx.home, '.copilot', 'hooks'), event: 'PreToolUse', member: 'command'},
  repo: {folder: (ctx) => path.join(ctx.project, '.github', 'hooks'), event: 'preToolUse', member: 'bash'},
};

export default {
  name: 'copilot',
  label: 'GitHub Copilot CLI',
  package: '@github/copilot',
  agentId: 'copilot',
  dialect: 'openai-chat',
  shellCall(command) {
    return {name: 'bash', args: {command, description: 'run'}};
  },
  fetchCall(url) {
    return {name: 'web_fetch', args: {url}};
  },
  register(ctx, hookCommand, variant = 'user') {
    const {folder, event, member} = REGISTRATIONS[variant];
    writeJson(path.join(folder(ctx), HOOK_FILE), {
      version: 1,
      hooks: {[event]: [{type: 'command', [member]: hookCommand}]},
    });
  },
  command(ctx) {
    return {
      argv: [hostBin(import.meta.url, 'copilot'), '-p', ctx.prompt, '--allow-all',
        '--no-auto-update', '--disable-client-telemetry',
        // Repository hooks are read only from a folder the user trusts.
        ...(ctx.variant === 'repo' ? ['--trust-folder'] : [])],
      env: {
        ...baseEnv(ctx),
        COPILOT_PROVIDER_BASE_URL: `${ctx.baseUrl}/v1`,
        COPILOT_PROVIDER_TYPE: 'openai',
        COPILOT_PROVIDER_API_KEY: 'test-key',
        COPILOT_MODEL: 'fake-model',
        COPILOT_AUTO_UPDATE: 'false',
        // The platform package unpacks once into this cache, kept between runs.
        COPILOT_PKG_CACHE_HOME: ctx.cache,
      },
      cwd: ctx.project,
    };
  },
  extraCases: [
    {name: 'PascalCase PreToolUse', variant: 'pascal', kind: 'shell', url: BLOCKED_URL, expect: 'blocked'},
    {name: 'repository .github/hooks', variant: 'repo', kind: 'shell', url: BLOCKED_URL, expect: 'blocked'},
  ],
};
