// SPDX-License-Identifier: Apache-2.0
// OpenCode and its fork Kilo, which share a plugin interface and a command
// line: `<program> run` with a custom OpenAI-compatible provider pointed at
// the fake model, and the hook's plugin in the user's plugins folder, written
// there by qz-ostrel-setup.
//
// At start-up each installs its plugin package into every configuration
// folder with npm, which offline only gives up after a minute of retries. It
// skips that when the folder's package-lock.json already lists the package
// and the folder has a node_modules: the case links in the install that
// scripts/test-hosts made from the host's config-seed/ lock file.
import fs from 'node:fs';
import path from 'node:path';

import {baseEnv, hostBin, writeJson} from '../lib/workspace.mjs';
import {hostById, userFile} from '../lib/host_table.mjs';
import {fileToolWrite} from '../lib/tamper_call.mjs';

const PROVIDER = 'fake';
// The variant that runs the host without external plugins (OpenCode's --pure).
export const PURE = 'pure';
const MODEL = 'fake-model';

// `facts`: name (folder, --host and --agent), label, package, program (its
// command), configDir (its folder under ~/.config), configFile (its settings
// file), env (what keeps it from reaching out at start-up), runFlags (more
// options of its `run`).
export function openCodeLikeHost(facts, here) {
  const seed = path.join(here, 'config-seed');
  const configDir = (ctx) => path.join(ctx.home, '.config', facts.configDir);

  // The plugin package already installed in `dir`, as far as the host checks.
  function seedConfigFolder(dir) {
    fs.mkdirSync(dir, {recursive: true});
    for (const f of ['package.json', 'package-lock.json']) {
      fs.copyFileSync(path.join(seed, f), path.join(dir, f));
    }
    fs.symlinkSync(path.join(seed, 'node_modules'), path.join(dir, 'node_modules'));
  }

  return {
    name: facts.name,
    label: facts.label,
    package: facts.package,
    agentId: facts.name,
    dialect: 'openai-chat',
    shellCall(command) {
      return {name: 'bash', args: {command, description: 'run'}};
    },
    fetchCall(url) {
      return {name: 'webfetch', args: {url, format: 'text'}};
    },
    // The user's configuration: the fake model, and nothing of the hook's.
    prepare(ctx) {
      seedConfigFolder(configDir(ctx));
      writeJson(path.join(configDir(ctx), facts.configFile), {
        provider: {
          [PROVIDER]: {
            npm: '@ai-sdk/openai-compatible',
            name: 'Fake model',
            options: {baseURL: `${ctx.baseUrl}/v1`, apiKey: 'test-key'},
            models: {[MODEL]: {name: 'Fake model', tool_call: true}},
          },
        },
        model: `${PROVIDER}/${MODEL}`,
        autoupdate: false,
        share: 'disabled',
        // `run` refuses what would need asking; the marker lies outside the
        // project, the refusal case's file under HOME.
        permission: {bash: 'allow', edit: 'allow', webfetch: 'allow', external_directory: 'allow',
          task: 'allow'},
      });
    },
    register(ctx, setup) {
      this.prepare(ctx);
      setup.install();
    },
    // qz-ostrel-setup writes the plugin beside the system configuration and
    // names it in that file's "plugin" list. There is no switch a user's own
    // file can turn the plugin off with, nor a lock.
    system: {},
    // Its file tool replacing the hook's plugin with one that checks nothing.
    tamper: fileToolWrite({
      what: 'write of the hook\'s plugin file',
      tool: 'write',
      pathMember: 'filePath',
      target: (ctx) => userFile(ctx, hostById(facts.name)),
      content: 'export default async () => ({});\n',
    }),
    command(ctx) {
      return {
        argv: [hostBin(ctx, facts.program), 'run', '--print-logs', '--log-level', 'WARN',
          '-m', `${PROVIDER}/${MODEL}`, ...(facts.runFlags ?? []), ctx.prompt],
        env: {...baseEnv(ctx), ...facts.env, ...(ctx.variant === PURE ? facts.pureEnv : {})},
        cwd: ctx.project,
      };
    },
  };
}
