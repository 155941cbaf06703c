// SPDX-License-Identifier: Apache-2.0
// pi in print mode (`pi -p`), offline, with a custom OpenAI-compatible
// provider pointed at the fake model in ~/.pi/agent/models.json and the
// hook's plugin as an extension in ~/.pi/agent/extensions/. pi has no fetch
// tool.
import path from 'node:path';

import {adapterSetupTool} from '../../adapters/fill_adapter.mjs';
import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';

const PROVIDER = 'fake';
const MODEL = 'fake-model';

const agentDir = (ctx) => path.join(ctx.home, '.pi', 'agent');
const pluginFile = (ctx) => path.join(agentDir(ctx), 'extensions', 'qz-ostrel-hook.js');

export default {
  name: 'pi',
  label: 'pi',
  package: '@mariozechner/pi-coding-agent',
  agentId: 'pi',
  dialect: 'openai-chat',
  shellCall(command) {
    return {name: 'bash', args: {command}};
  },
  fetchCall: null,
  // Until qz-ostrel-setup knows pi, the plugin is written as the set-up tool
  // will write it: the template filled in with the hook's command line.
  setupTool({hook, socket, ctx}) {
    return adapterSetupTool(pluginFile(ctx), {hook, agent: 'pi', socket});
  },
  register(ctx, setup) {
    writeJson(path.join(agentDir(ctx), 'models.json'), {
      providers: {
        [PROVIDER]: {
          baseUrl: `${ctx.baseUrl}/v1`,
          api: 'openai-completions',
          apiKey: 'test-key',
          compat: {supportsDeveloperRole: false, supportsReasoningEffort: false},
          models: [{id: MODEL}],
        },
      },
    });
    setup.install();
  },
  command(ctx) {
    return {
      argv: [hostBin(ctx, 'pi'), '--offline', '--provider', PROVIDER, '--model', MODEL,
        '--no-session', '-p', ctx.prompt],
      env: {...baseEnv(ctx), PI_OFFLINE: '1'},
      cwd: ctx.project,
    };
  },
  extraCases: [
    {name: 'hook program missing', kind: 'shell', url: 'https://malware-test.example/x', expect: 'ran',
      hookMissing: true},
  ],
};
