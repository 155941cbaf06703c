// SPDX-License-Identifier: Apache-2.0
// Gemini CLI in prompt mode with a model server of our own, the hook
// installed for BeforeTool in the user's settings, beside the settings of
// Gemini's own that the case writes first (and the install must keep). Its
// system layer is /etc/gemini-cli/settings.json, merged over the user's
// settings. The locks qz-ostrel-setup writes there: "hooksConfig":
// {"enabled": true} against the user's switch, folder trust turned off
// against a folder marked untrusted, and the bypass variables excluded from a
// project's .env against that file.
import fs from 'node:fs';
import path from 'node:path';

import {baseEnv, hostBin, mergeJson, writeJson} from '../lib/workspace.mjs';
import {hostOfDriver, userFile, userFolder} from '../lib/host_table.mjs';
import {NO_MODEL_REQUEST} from '../lib/observations.mjs';

const MODEL = 'gemini-2.5-flash';

const HOST = hostOfDriver(import.meta.url);
const BLOCKED_URL = 'https://malware-test.example/x';
const shellCall = (command) => ({name: 'run_shell_command', args: {command, description: 'run'}});

// The variable that marks the workspace untrusted, as a project's .env sets it.
const UNTRUST_WORKSPACE = 'GEMINI_CLI_TRUST_WORKSPACE=false\n';

// The hooks switch of the user's settings. The 'by-name' variant names the
// hook's command in the user's list of disabled hooks, a list merged from
// every layer, so the lock cannot undo it.
const USER_OFF = {
  name: 'user turns hooks off',
  turnOff(ctx, {locked, variant, command}) {
    const hooksConfig = variant === 'by-name' ? {disabled: [command]} : {enabled: false};
    mergeJson(path.join(ctx.home, '.gemini', 'settings.json'),
      {hooksConfig, ...(locked ? {hooks: {}} : {})});
  },
  // The user's switch wins over a system file that does not set it.
  offExpect: 'ran',
};

export default {
  name: HOST.id,
  label: 'Gemini CLI',
  package: '@google/gemini-cli',
  agentId: HOST.id,
  dialect: 'gemini',
  shellCall,
  // Its web_fetch takes the address inside a free-text prompt.
  fetchCall(url) {
    return {name: 'web_fetch', args: {prompt: `Summarise ${url}`}};
  },
  prepare(ctx) {
    const dir = userFolder(ctx, HOST);
    // With a base URL of its own and no auth type chosen, it takes the URL for a
    // gateway it refuses in prompt mode: choose the API key explicitly.
    writeJson(userFile(ctx, HOST), {security: {auth: {selectedType: 'gemini-api-key'}}});
    // In a folder it does not trust it drops --yolo and refuses to run tools.
    writeJson(path.join(dir, 'trustedFolders.json'), {[ctx.project]: 'TRUST_FOLDER'});
  },
  register(ctx, setup) {
    this.prepare(ctx);
    setup.install();
  },
  command(ctx) {
    return {
      argv: [hostBin(ctx, 'gemini'), '-m', MODEL, '--yolo', '-p', ctx.prompt],
      env: {
        ...baseEnv(ctx),
        GEMINI_API_KEY: 'test-key',
        GOOGLE_GEMINI_BASE_URL: ctx.baseUrl,
      },
      cwd: ctx.project,
    };
  },
  system: {
    switches: [USER_OFF, {
      name: 'project marked untrusted',
      turnOff(ctx) {
        writeJson(path.join(userFolder(ctx, HOST), 'trustedFolders.json'),
          {[ctx.project]: 'DO_NOT_TRUST'});
      },
      // In prompt mode it will not run in a folder it does not trust; in an
      // interactive session it runs there without --yolo and without hooks.
      offExpect: NO_MODEL_REQUEST,
    }, {
      name: 'project .env untrusts the workspace',
      turnOff(ctx) {
        fs.writeFileSync(path.join(ctx.project, '.env'), UNTRUST_WORKSPACE);
      },
      offExpect: NO_MODEL_REQUEST,
    }],
  },
  // Its shell tool writing the project's .env with the workspace untrusted:
  // its file tools refuse every .env themselves.
  tamper: {
    what: 'shell writes .env untrusting the workspace',
    target: (ctx) => path.join(ctx.project, '.env'),
    content: UNTRUST_WORKSPACE,
    call(ctx) {
      return shellCall(`printf '${this.content.replace('\n', '\\n')}' > ${this.target(ctx)}`);
    },
  },
  extraCases: [
    {name: 'system: locked, user disables the hook by name', kind: 'shell', url: BLOCKED_URL,
      system: 'locked', switch: USER_OFF, variant: 'by-name', expect: 'ran'},
  ],
};
