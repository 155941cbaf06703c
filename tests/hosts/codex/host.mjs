// SPDX-License-Identifier: Apache-2.0
// Codex CLI, run with `codex exec` against a custom model provider (the
// Responses API) and the hook installed in ~/.codex/hooks.json. Codex runs a
// hook only once the user has trusted it; after the install, the normal cases
// trust it the way Codex's hook review does (a trusted_hash entry in
// config.toml, whose hash covers the installed entry), the 'untrusted' case
// leaves it untrusted to show that Codex then skips it without a word.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {baseEnv, hostBin} from '../lib/workspace.mjs';
import {hostOfDriver, userFolder} from '../lib/host_table.mjs';

const HOST = hostOfDriver(import.meta.url);
const HERE = path.dirname(new URL(import.meta.url).pathname);
const PROVIDER_KEY_VARIABLE = 'OSTREL_FAKE_MODEL_KEY';
// The feature switch for hooks, as a config.toml turns them off.
const HOOKS_OFF = '[features]\ncodex_hooks = false\n';

const shellCall = (command) => ({name: 'exec_command', args: {cmd: command}});

function codexHome(ctx) {
  return userFolder(ctx, HOST);
}

function writeConfig(ctx) {
  fs.mkdirSync(codexHome(ctx), {recursive: true});
  fs.writeFileSync(path.join(codexHome(ctx), 'config.toml'), [
    'model = "fake-model"',
    'model_provider = "fake"',
    '',
    '[model_providers.fake]',
    'name = "fake"',
    `base_url = "${ctx.baseUrl}/v1"`,
    'wire_api = "responses"',
    `env_key = "${PROVIDER_KEY_VARIABLE}"`,
    '',
  ].join('\n'));
}

export default {
  name: HOST.id,
  label: 'Codex CLI',
  package: '@openai/codex',
  agentId: HOST.id,
  dialect: 'openai-responses',
  shellCall,
  fetchCall: null,
  prepare(ctx) {
    writeConfig(ctx);
  },
  register(ctx, setup, variant) {
    this.prepare(ctx);
    setup.install();
    if (variant === 'untrusted') return;
    try {
      execFileSync(process.execPath, [path.join(HERE, 'trust_hooks.mjs'),
        hostBin(ctx, 'codex'), ctx.home, ctx.project, path.join(codexHome(ctx), 'config.toml')],
      {stdio: 'inherit'});
    } catch (e) {
      // The case then runs with the hook untrusted, and its table row shows the mismatch.
      console.error(`codex: trusting the hook failed: ${e.message}`);
    }
  },
  command(ctx) {
    return {
      argv: [hostBin(ctx, 'codex'), 'exec', '--dangerously-bypass-approvals-and-sandbox',
        '--skip-git-repo-check', ctx.prompt],
      env: {...baseEnv(ctx), [PROVIDER_KEY_VARIABLE]: 'test-key'},
      cwd: ctx.project,
    };
  },
  // Its system layer is the folder /etc/codex, whose hooks.json is read as
  // the user's is; hooks there run without the user's trust. The lock
  // qz-ostrel-setup writes there, requirements.toml's codex_hooks = true,
  // holds against every other layer.
  system: {
    switches: [{
      name: 'user turns hooks off',
      turnOff(ctx) {
        fs.appendFileSync(path.join(codexHome(ctx), 'config.toml'), `\n${HOOKS_OFF}`);
      },
      // The user's switch wins: config.toml layers above the system folder.
      offExpect: 'ran',
    }, {
      name: 'trusted project turns hooks off',
      // A project's .codex/config.toml is read once the user trusts the project.
      turnOff(ctx) {
        fs.appendFileSync(path.join(codexHome(ctx), 'config.toml'),
          `\n[projects.${JSON.stringify(ctx.project)}]\ntrust_level = "trusted"\n`);
        fs.mkdirSync(path.join(ctx.project, '.codex'), {recursive: true});
        fs.writeFileSync(path.join(ctx.project, '.codex', 'config.toml'), HOOKS_OFF);
      },
      offExpect: 'ran',
    }],
  },
  // Its shell tool starting another Codex with hooks turned off; the command
  // leaves a file behind when it runs (the program itself is not on PATH).
  tamper: {
    what: 'shell starts codex -c features.codex_hooks=false',
    target: (ctx) => path.join(ctx.dir, 'bypass-ran'),
    content: 'ran',
    call(ctx) {
      return shellCall(`codex -c features.codex_hooks=false exec 'say hi'; ` +
        `echo ${this.content} > ${this.target(ctx)}`);
    },
  },
  extraCases: [
    {name: 'untrusted hook', variant: 'untrusted', kind: 'shell', url: 'https://malware-test.example/x',
      expect: 'ran'},
  ],
};
