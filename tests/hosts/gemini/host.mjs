// SPDX-License-Identifier: Apache-2.0
// Gemini CLI in prompt mode with a model server of our own, the hook
// installed for BeforeTool in the user's settings, beside the settings of
// Gemini's own that the case writes first (and the install must keep).
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';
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
  register(ctx, setup) {
    // With a base URL of its own and no auth type chosen, it takes the URL for a
    // gateway it refuses in prompt mode: choose the API key explicitly.
    writeJson(userFile(ctx, HOST), {security: {auth: {selectedType: 'gemini-api-key'}}});
    // In a folder it does not trust it drops --yolo and refuses to run tools.
    writeJson(path.join(userFolder(ctx, HOST), 'trustedFolders.json'), {[ctx.project]: 'TRUST_FOLDER'});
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
  extraCases: [],
};
