// SPDX-License-Identifier: Apache-2.0
// GitHub Copilot CLI in prompt mode with a model of our own (its
// bring-your-own-model mode, no GitHub account). The hook is installed at
// user level (~/.copilot/hooks/) for the camelCase preToolUse event; the
// 'repo' variant installs it in the repository's .github/hooks/ folder. The
// 'pascal' variant registers it by hand for the PascalCase PreToolUse event
// (the form Copilot in VS Code reads), which qz-ostrel-setup does not write.
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';
import {hostOfDriver, userFile} from '../lib/host_table.mjs';

const PASCAL_HOOK_FILE = 'quorlix-pascal.json';
const BLOCKED_URL = 'https://malware-test.example/x';

const HOST = hostOfDriver(import.meta.url);

export default {
  name: HOST.id,
  label: 'GitHub Copilot CLI',
  package: '@github/copilot',
  agentId: HOST.id,
  dialect: 'openai-chat',
  shellCall(command) {
    return {name: 'bash', args: {command, description: 'run'}};
  },
  fetchCall(url) {
    return {name: 'web_fetch', args: {url}};
  },
  register(ctx, setup, variant) {
    if (variant === 'pascal') {
      // Beside the file qz-ostrel-setup writes, under the event's other spelling.
      writeJson(path.join(path.dirname(userFile(ctx, HOST)), PASCAL_HOOK_FILE), {
        version: 1,
        hooks: {PreToolUse: [{type: 'command', command: setup.command}]},
      });
      return;
    }
    setup.install({scope: variant === 'repo' ? 'project' : 'user'});
  },
  command(ctx) {
    return {
      argv: [hostBin(ctx, 'copilot'), '-p', ctx.prompt, '--allow-all',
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
