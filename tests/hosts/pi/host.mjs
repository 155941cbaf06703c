// SPDX-License-Identifier: Apache-2.0
// pi in print mode (`pi -p`), offline, with a custom OpenAI-compatible
// provider pointed at the fake model in ~/.pi/agent/models.json and the
// hook's plugin as an extension in ~/.pi/agent/extensions/, written there by
// qz-ostrel-setup. pi has no fetch tool.
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';

const PROVIDER = 'fake';
const MODEL = 'fake-model';

const agentDir = (ctx) => path.join(ctx.home, '.pi', 'agent');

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
};
