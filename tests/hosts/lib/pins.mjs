// SPDX-License-Identifier: Apache-2.0
// The host folders of the tier and what each pins: every folder of
// tests/hosts/ with a host.mjs, whose package.json names one npm package at
// one exact version.
import fs from 'node:fs';
import path from 'node:path';

export const HOSTS_DIR = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');

export function readJson(file) {
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// The folders named, or every host folder, in name order.
export function hostFolders(named = []) {
  if (named.length > 0) return named;
  return fs.readdirSync(HOSTS_DIR)
    .filter((d) => fs.existsSync(path.join(HOSTS_DIR, d, 'host.mjs'))).sort();
}

// The package a host folder pins, and its version: {name, version}.
export function pinOf(folder) {
  const manifest = readJson(path.join(HOSTS_DIR, folder, 'package.json'));
  const [name, version] = Object.entries(manifest.dependencies)[0];
  return {name, version};
}

// The version of package `name` installed in `modules` (a node_modules
// folder), or null.
export function installedVersion(modules, name) {
  try {
    return readJson(path.join(modules, name, 'package.json')).version;
  } catch {
    return null;
  }
}
