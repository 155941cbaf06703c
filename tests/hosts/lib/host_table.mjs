// SPDX-License-Identifier: Apache-2.0
// The host table of src/host/, the one the hook and qz-ostrel-setup use, as
// the qz-ostrel-host-table tool prints it: each driver takes its host's facts
// (the --agent id, the files per scope, the event) from here. The tool is
// $OSTREL_HOST_TABLE (scripts/test-hosts sets it), else the Release build's.
import {execFileSync} from 'node:child_process';
import path from 'node:path';

import {HOSTS_DIR} from './pins.mjs';

const DEFAULT_PROGRAM = path.resolve(HOSTS_DIR, '..', '..', 'build', 'release', 'tools',
  'qz-ostrel-host-table');

let hosts;

function table() {
  hosts ??= JSON.parse(execFileSync(process.env.OSTREL_HOST_TABLE ?? DEFAULT_PROGRAM,
    {encoding: 'utf8'})).hosts;
  return hosts;
}

// The entry of the host whose driver is the module at `moduleUrl`
// (import.meta.url): a host folder is named by the host's id.
export function hostOfDriver(moduleUrl) {
  return hostById(path.basename(path.dirname(new URL(moduleUrl).pathname)));
}

// The entry of the host whose id is `id`.
export function hostById(id) {
  const host = table().find((h) => h.id === id);
  if (!host) throw new Error(`the host table has no host "${id}"`);
  return host;
}

// The folder of the host's user files in the case's HOME, and the user file
// itself, where qz-ostrel-setup puts them when the host's variable is unset.
export function userFolder(ctx, host) {
  return path.join(ctx.home, host.setup.home_folder);
}

export function userFile(ctx, host) {
  return path.join(userFolder(ctx, host), host.setup.user_file);
}
