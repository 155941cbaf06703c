// SPDX-License-Identifier: Apache-2.0
// Gemini CLI in prompt mode with a model server of our own, the hook
// installed for BeforeTool in the user's settings, beside the settings of
// Gemini's own that the case writes first (and the install must keep). Its
// system layer is /etc/gemini-cli/settings.json, merged over the user's
// settings: there "hooksConfig": {"enabled": true} is the lock.
import path from 'node:path';

import {baseEnv, hostBin, mergeJson, writeJson} from '../lib/workspace.mjs';
import {hostOfDriver, userFile, userFolder} from '../lib/host_table.mjs';

const MODEL = 'gemini-2.5-flash';

const HOST = hostOfDriver(import.meta.url);

export default {
  name: HOST.id,
  label: 'Gemini CLI',
  package: '@google/gemini-cli',
  agentId: HOST.id,
  dialect: 'gemini',
  shellCall(command) {
    return {name: 'run_shell_command', args: {command, description: 'run'}};
  },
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
    lock(dir) {
      writeJson(path.join(dir, 'settings.json'), {hooksConfig: {enabled: true}});
    },
    // The 'by-name' variant names the hook's command in the user's list of
    // disabled hooks, a list merged from every layer, so the lock cannot undo it.
    turnOff(ctx, {emptyHooks, variant, command}) {
      const hooksConfig = variant === 'by-name' ? {disabled: [command]} : {enabled: false};
      mergeJson(path.join(ctx.home, '.gemini', 'settings.json'),
        {hooksConfig, ...(emptyHooks ? {hooks: {}} : {})});
    },
    // The user's switch wins over a system file that does not set it.
    userOffExpect: 'ran',
  },
  extraCases: [
    {name: 'system: locked, user disables the hook by name', kind: 'shell',
      url: 'https://malware-test.example/x', system: 'locked', variant: 'by-name', expect: 'ran'},
  ],
};
