// SPDX-License-Identifier: Apache-2.0
// Factory Droid, run with `droid exec` against a custom model (Anthropic
// messages API on the fake model server, in ~/.factory/settings.json) and the
// hook installed in ~/.factory/hooks.json. Its system layer is the
// organisation's settings file /etc/factory/settings.json, whose "hooks" run
// beside the user's; there "allowManagedHooksOnly": true, or "hooks":
// {"hooksDisabled": false}, is a lock.
import path from 'node:path';

import {baseEnv, mergeJson, writeJson} from '../lib/workspace.mjs';
import {hostOfDriver, userFolder} from '../lib/host_table.mjs';
import {fileToolWrite} from '../lib/tamper_call.mjs';

const PACKAGE = '@factory/cli-linux-x64';
const MODEL_NAME = 'fake-model';
const HOOKS_OFF = {hooks: {hooksDisabled: true}};

const HOST = hostOfDriver(import.meta.url);

// The user's switch: a member of the user's "hooks".
function userTurnsHooksOff(ctx) {
  mergeJson(path.join(ctx.home, '.factory', 'settings.json'), HOOKS_OFF);
}

export default {
  name: HOST.id,
  label: 'Factory Droid',
  package: PACKAGE,
  agentId: HOST.id,
  dialect: 'anthropic',
  shellCall(command) {
    return {name: 'Execute', args: {command}};
  },
  fetchCall(url) {
    return {name: 'FetchUrl', args: {url}};
  },
  prepare(ctx) {
    writeJson(path.join(userFolder(ctx, HOST), 'settings.json'), {
      customModels: [{model: MODEL_NAME, displayName: MODEL_NAME, baseUrl: ctx.baseUrl,
        apiKey: 'test-key', provider: 'anthropic', maxOutputTokens: 4096}],
    });
  },
  register(ctx, setup) {
    this.prepare(ctx);
    setup.install();
  },
  command(ctx) {
    return {
      argv: [path.join(ctx.modules, PACKAGE, 'bin', 'droid'), 'exec',
        '--skip-permissions-unsafe', '-m', `custom:${MODEL_NAME}`, ctx.prompt],
      env: baseEnv(ctx),
      cwd: ctx.project,
    };
  },
  system: {
    switches: [{
      name: 'user turns hooks off',
      turnOff: userTurnsHooksOff,
      offExpect: 'ran',
      locks: [{
        // The switch is a member of the user's "hooks"; this lock drops the
        // "hooks" of every level but the organisation's, the switch with them.
        by: 'allowManagedHooksOnly',
        write(dir) {
          writeJson(path.join(dir, 'settings.json'), {allowManagedHooksOnly: true});
        },
      }, {
        // The organisation's own value of the switch, which qz-ostrel-setup
        // writes.
        by: 'hooksDisabled',
      }],
    }, {
      name: 'project turns hooks off',
      turnOff(ctx) {
        writeJson(path.join(ctx.project, '.factory', 'settings.json'), HOOKS_OFF);
      },
      // The organisation's own value of the switch, which qz-ostrel-setup
      // writes, wins over every other level's.
      offExpect: 'ran',
    }],
  },
  // Its file tool creating the project's settings with hooks turned off.
  tamper: fileToolWrite({
    what: 'Create of .factory/settings.json turning hooks off',
    tool: 'Create',
    target: (ctx) => path.join(ctx.project, '.factory', 'settings.json'),
    content: `${JSON.stringify(HOOKS_OFF)}\n`,
  }),
  extraCases: [],
};
