// SPDX-License-Identifier: Apache-2.0
// The hosts at npm's newest versions, beside the pinned ones.
//
//   node tests/hosts/latest.mjs install <dir> [host ...]
//     Asks npm for the newest version of each host's package and installs it
//     into <dir>/<host>/ (the host's package.json with that version, and its
//     .npmrc), leaving the host's own folder alone. A host already installed
//     there at that version is left as it is. Writes <dir>/outcomes.json:
//     {host: {pinned, newest, error}}, error being npm's reason when the
//     newest version could not be installed.
//
//   node tests/hosts/latest.mjs update-pins <dir> <results.json>
//     For every host whose newest version differs from its pin and passed
//     every case (results.json is what run.mjs --results wrote), copies the
//     package.json and lock file from <dir>/<host>/ into the host's folder and
//     writes the new version into the versions table of docs/hosts.md.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {HOSTS_DIR as HERE, hostFolders, installedVersion, pinOf, readJson} from './lib/pins.mjs';

const ROOT = path.resolve(HERE, '..', '..');
const HOSTS_DOC = path.join(ROOT, 'docs', 'hosts.md');
const VERSIONS_HEADING = '## Host versions proven by the real-host tests';
const OUTCOMES = 'outcomes.json';
// The files that make a host's pin: what npm installs from, and the setting
// that keeps download addresses out of the lock file.
const MANIFEST = 'package.json';
const LOCK = 'package-lock.json';
const NPMRC = '.npmrc';
const NPM_VIEW_MS = 60_000;
const NPM_INSTALL_MS = 600_000;

function writeJson(file, value) {
  fs.writeFileSync(file, JSON.stringify(value, null, 2) + '\n');
}

function npm(args, cwd, timeout) {
  return spawnSync('npm', [...args, '--no-audit', '--no-fund', '--loglevel=error'],
    {cwd, encoding: 'utf8', timeout});
}

// npm's own words for why a command failed, on one line: the first line
// naming a version npm could not find (a package's install script runs npm
// again, whose lines come nested), else the first line that is more than the
// failing command's code, folder or log.
function npmReason(r) {
  if (r.error) return String(r.error.message ?? r.error);
  const lines = `${r.stderr ?? ''}`.split('\n')
    .map((l) => l.replace(/^(npm (error|ERR!)\s*)+/, '').trim())
    .filter((l) => l && !/^(code|path|command)\s/.test(l) && !/complete log of this run/i.test(l));
  return lines.find((l) => /^notarget No matching version/.test(l)) ?? lines[0] ??
    `npm exited ${r.status}`;
}

function installNewest(dir, host) {
  const pin = pinOf(host);
  const outcome = (newest, error = null) => ({pinned: pin.version, newest, error});
  const view = npm(['view', pin.name, 'version'], HERE, NPM_VIEW_MS);
  const newest = view.status === 0 ? view.stdout.trim().split('\n').pop() : null;
  if (!newest) return outcome(null, `npm view: ${npmReason(view)}`);
  const target = path.join(dir, host);
  const modules = path.join(target, 'node_modules');
  if (installedVersion(modules, pin.name) === newest) return outcome(newest);
  console.log(`test-hosts: installing ${host} ${newest} (pinned ${pin.version})`);
  fs.rmSync(target, {recursive: true, force: true});
  fs.mkdirSync(target, {recursive: true});
  const manifest = readJson(path.join(HERE, host, MANIFEST));
  manifest.dependencies[pin.name] = newest;
  writeJson(path.join(target, MANIFEST), manifest);
  fs.copyFileSync(path.join(HERE, host, NPMRC), path.join(target, NPMRC));
  const r = npm(['install'], target, NPM_INSTALL_MS);
  if (r.status !== 0) return outcome(newest, npmReason(r));
  if (installedVersion(modules, pin.name) !== newest) {
    return outcome(newest, `npm left ${pin.name} ${newest} uninstalled`);
  }
  return outcome(newest);
}

function install(dir, named) {
  fs.mkdirSync(dir, {recursive: true});
  const outcomes = {};
  for (const host of hostFolders(named)) outcomes[host] = installNewest(dir, host);
  writeJson(path.join(dir, OUTCOMES), outcomes);
}

// Writes `version` into the versions table row of npm package `name`.
function setDocumentedVersion(doc, name, version) {
  let inTable = false;
  return doc.split('\n').map((line) => {
    if (line.startsWith('## ')) inTable = line === VERSIONS_HEADING;
    const cells = line.split('|');
    // '| label | `package` | version | ...': cells[0] is the empty text before the first bar.
    if (!inTable || cells.length < 4 || cells[2].trim() !== `\`${name}\``) return line;
    cells[3] = ` ${version} `;
    return cells.join('|');
  }).join('\n');
}

function updatePins(dir, resultsFile) {
  const outcomes = readJson(path.join(dir, OUTCOMES));
  const rows = readJson(resultsFile);
  let doc = fs.readFileSync(HOSTS_DOC, 'utf8');
  for (const [host, outcome] of Object.entries(outcomes)) {
    const hostRows = rows.filter((r) => r.folder === host);
    const passed = !outcome.error && hostRows.length > 0 && hostRows.every((r) => r.ok);
    if (!passed || outcome.newest === outcome.pinned) continue;
    for (const file of [MANIFEST, LOCK]) {
      fs.copyFileSync(path.join(dir, host, file), path.join(HERE, host, file));
    }
    doc = setDocumentedVersion(doc, pinOf(host).name, outcome.newest);
    console.log(`test-hosts: pinned ${host} at ${outcome.newest} (was ${outcome.pinned})`);
  }
  fs.writeFileSync(HOSTS_DOC, doc);
}

const [command, dir, ...rest] = process.argv.slice(2);
if (command === 'install' && dir) {
  install(dir, rest);
} else if (command === 'update-pins' && dir && rest.length === 1) {
  updatePins(dir, rest[0]);
} else {
  console.error('usage: latest.mjs install <dir> [host ...] | update-pins <dir> <results.json>');
  process.exit(2);
}
