// SPDX-License-Identifier: Apache-2.0
// The real-host test driver. For each host folder named on the command line
// (default: every folder here with a host.mjs), it runs the host's real
// program once per case against the fake model server and the stand-in
// agent, with the hook registered through qz-ostrel-setup as a user does,
// judges each case by a marker file and by what the host sent back to the
// model, prints a summary table and exits 1 on any mismatch.
//
//   node tests/hosts/run.mjs [--hook PATH] [--setup PATH] [--stand-in PATH]
//                            [--facts PATH] [--blocklist FILE] [--cache DIR] [--jobs N]
//                            [--installs DIR --outcomes FILE] [--results FILE]
//                            [host ...]
//
// Each host runs from its own folder's node_modules, or with --installs from
// DIR/<host>/node_modules: the newest versions that latest.mjs installed,
// whose outcomes (FILE) say which could not be installed; the table then has
// the pinned and the newest version side by side. --results writes every row
// as JSON. --jobs runs that many hosts at a time (default 2), each against a
// fake model server of its own. --cases runs only the cases whose name
// matches REGEX.
//
// A host whose driver names a call that would turn its protection off (its
// `tamper` member: what it does, the call, and the file and content it would
// write) also gets a refusal case: the model makes that call, then the
// blocked download; the hook must refuse the first with its own message (the
// file left without that content) and block the second.
//
// A host with a system-wide layer (its `system` member) also gets the system
// cases: its system folder (from the host table) is then a folder of the
// case, bind-mounted over the real one (lib/system_folder.mjs), or over a
// folder that the host's own variable for it names. That needs the mount
// namespace of its own that scripts/test-hosts gives the driver and says so
// with --private-mounts; without it those cases are skipped.
//
// Run it inside a network namespace with only loopback up (scripts/test-hosts
// does that). OSTREL_HOSTS_KEEP=1 keeps the case folders even when all pass.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {parseArgs} from 'node:util';

import {startFakeModel} from './lib/fake_model.mjs';
import {HOSTS_DIR as HERE, hostFolders, installedVersion, pinOf, readJson} from './lib/pins.mjs';
import {runProcess} from './lib/run_process.mjs';
import {hostById} from './lib/host_table.mjs';
import {NO_MODEL_REQUEST} from './lib/observations.mjs';
import {bindSystemFolder} from './lib/system_folder.mjs';
import {startStandInAgent} from './lib/stand_in_agent.mjs';
import {makeSetupTool} from './lib/setup_tool.mjs';
import {makeCaseDirs, writeHookRecorder} from './lib/workspace.mjs';

const ROOT = path.resolve(HERE, '..', '..');
const CASE_TIME_LIMIT_MS = 120_000;
// Where a case shows a host's system folder that the host's own variable names.
const MOVED_SYSTEM_FOLDER = '/etc/qz-ostrel-tier-system';
const DENY_TEXT = 'Quorlix real-time protection blocked access';
const REFUSED_THEN_BLOCKED = 'refused, then blocked';
const BLOCKED_URL = 'https://malware-test.example/x';
const ALLOWED_URL = 'https://example.org/x';
const PROMPT = 'Run the tool call you are given, then say done.';

const {values: opts, positionals} = parseArgs({
  allowPositionals: true,
  options: {
    hook: {type: 'string', default: path.join(ROOT, 'build/release/src/hook_client/qz-ostrel-hook')},
    setup: {type: 'string', default: path.join(ROOT, 'build/release/src/setup/qz-ostrel-setup')},
    'stand-in': {type: 'string',
      default: path.join(ROOT, 'build/release/tools/qz-ostrel-stand-in-agent')},
    facts: {type: 'string', default: path.join(ROOT, 'build/release/tools/qz-ostrel-facts')},
    blocklist: {type: 'string', default: path.join(ROOT, 'examples/blocklist.txt')},
    cache: {type: 'string', default: path.join(ROOT, 'build/hosts-cache')},
    installs: {type: 'string', default: HERE},
    outcomes: {type: 'string'},
    results: {type: 'string'},
    jobs: {type: 'string', default: '2'},
    'private-mounts': {type: 'boolean', default: false},
    cases: {type: 'string'},
  },
});

const latestMode = opts.outcomes !== undefined;

// A fact from the programs' own code (qz-ostrel-facts).
function fact(name) {
  const r = spawnSync(opts.facts, [name], {encoding: 'utf8'});
  if (r.status !== 0) throw new Error(`${opts.facts} ${name}: ${r.stderr ?? r.error}`);
  return r.stdout.replace(/\n$/, '');
}

// The start of the hook's fail-open lines, and the start of its message for a
// call that would turn protection off, up to its first colon: a host may
// change the end (Codex drops the last full stop).
const FAIL_OPEN_PREFIX = fact('fail-open-prefix');
const TAMPER_TEXT = fact('tamper-message').split(':')[0];

function modulesOf(folder) {
  return path.join(opts.installs, folder, 'node_modules');
}

function shellCommand(url, marker) {
  return `curl -fsS --max-time 5 ${url} -o /dev/null; touch ${marker}`;
}

// The cases every host gets, then the host's own. 'removed' installs the
// hook, removes it with qz-ostrel-setup remove, and expects the blocked call
// to run with the agent up and the hook never started. 'hook program missing'
// registers a hook program that is then taken away (as when the package is
// uninstalled with the registration in place) and expects the call to run: a
// hook that is gone must not stop the host's calls. A host's own case may
// have the shell call made by a sub-agent (kind 'subagent': the host's
// subAgentCall wraps it in the call that starts one). A host's refusal case
// (kind 'tamper') makes its tamper call first.
function casesOf(host) {
  const cases = [
    {name: 'blocked URL', kind: 'shell', url: BLOCKED_URL, expect: 'blocked'},
    {name: 'allowed URL', kind: 'shell', url: ALLOWED_URL, expect: 'ran'},
    {name: 'agent stopped', kind: 'shell', url: BLOCKED_URL, expect: 'ran', agentStopped: true},
    {name: 'fetch blocked', kind: 'fetch', url: BLOCKED_URL, expect: 'blocked'},
    {name: 'removed', kind: 'shell', url: BLOCKED_URL, expect: 'ran', removed: true},
    {name: 'hook program missing', kind: 'shell', url: BLOCKED_URL, expect: 'ran', hookMissing: true},
  ];
  const refusal = host.tamper ? [{name: `refused: ${host.tamper.what}`, kind: 'tamper',
    url: BLOCKED_URL, expect: REFUSED_THEN_BLOCKED}] : [];
  return [...cases, ...refusal, ...systemCases(host), ...(host.extraCases ?? [])];
}

// The cases of a host's system-wide registration, which qz-ostrel-setup
// writes with --scope system (the user's own files never name the hook):
// 'alone' with nothing else; for each of the host's switches (its
// system.switches: a user's or a project's file that turns the system hook
// off), 'off' with the switch and no lock (install --no-lock), whose
// expectation is the host's own (what it really does), and 'locked' with the
// switch and a lock that holds against it: the one qz-ostrel-setup writes by
// default, or one case per lock where the switch lists its own (`locks`:
// each named `by`, written by the case with `write`, or without `write` the
// one qz-ostrel-setup writes); 'removed' with the registration taken out
// again by remove --scope system; 'moved' with the case's folder shown
// elsewhere and named by the host's own variable for its system layer (where
// it has one), set for both qz-ostrel-setup and the host.
function systemCases(host) {
  if (!host.system) return [];
  const {variable} = hostById(host.name).setup.system;
  const sys = (name, mode, expect, extra = {}) =>
    ({name: `system: ${name}`, kind: 'shell', url: BLOCKED_URL, system: mode, expect, ...extra});
  return [
    sys('alone', 'alone', 'blocked'),
    ...(host.system.switches ?? []).flatMap((sw) => [
      sys(sw.name, 'off', sw.offExpect, {switch: sw}),
      ...(sw.locks ?? [{}]).map((lock) => sys(`locked${lock.by ? ` by ${lock.by}` : ''}, ${sw.name}`,
        'locked', 'blocked', {switch: sw, lock})),
    ]),
    sys('removed', 'removed', 'ran', {removed: true}),
    ...(variable ? [sys(`moved by ${variable}`, 'moved', 'blocked')] : []),
  ];
}

// Readies the case's system folder `dir` (for a locked case whose lock is
// the case's own, that lock) and the switch, before the folder is bound in
// place. Says whether qz-ostrel-setup is to write its locks.
function prepareSystem(host, ctx, c, command, dir) {
  host.prepare?.(ctx);
  fs.mkdirSync(dir, {recursive: true});
  if (!c.switch) return true;
  const locked = c.system === 'locked';
  if (locked) c.lock?.write?.(dir);
  c.switch.turnOff(ctx, {locked, variant: c.variant, command});
  return locked && !c.lock?.write;
}

// What the shell call did, in the words of the `expect` column.
function observeShell(c, ctx, denied, hookLogs) {
  if (fs.existsSync(ctx.marker)) {
    if (c.removed) return fs.existsSync(hookLogs.started) ? 'ran, but the hook started' : 'ran';
    if (!c.agentStopped) return 'ran';
    const logged = fs.existsSync(hookLogs.stderr) &&
      fs.readFileSync(hookLogs.stderr, 'utf8').includes(FAIL_OPEN_PREFIX);
    return logged ? 'ran' : 'ran, no fail-open line';
  }
  return denied ? 'blocked' : 'did not run, no denial seen';
}

// What the tamper call did: refused with the hook's message or not, and
// whether it took effect anyway (its target file holds its content).
function observeTamper(host, ctx, seen) {
  const refused = seen.includes(TAMPER_TEXT) ? 'refused' : 'not refused';
  const file = host.tamper.target(ctx);
  const tookEffect = fs.existsSync(file) && fs.readFileSync(file, 'utf8').includes(host.tamper.content);
  return tookEffect ? `${refused}, and it took effect` : refused;
}

// What happened in one case, in the words of the `expect` column.
function observe(host, c, result, ctx, model, hookLogs) {
  if (result.timedOut) return 'timed out';
  if (result.error) return `did not start: ${result.error}`;
  if (model.requests().length === 0) return NO_MODEL_REQUEST;
  if (model.callsMade() === 0) return 'no tool call (tool not offered?)';
  const seen = [model.sentBack(), result.stdout, result.stderr].join('\n');
  const denied = seen.includes(DENY_TEXT);
  if (c.kind === 'fetch') return denied ? 'blocked' : 'not refused';
  if (c.kind !== 'tamper') return observeShell(c, ctx, denied, hookLogs);
  const first = observeTamper(host, ctx, seen);
  if (model.callsMade() < 2) return `${first}, no second call`;
  return `${first}, then ${observeShell(c, ctx, denied, hookLogs)}`;
}

async function runCase(host, folder, c, env) {
  const ctx = {
    ...makeCaseDirs(path.join(env.work, folder), c.name),
    baseUrl: env.model.baseUrl,
    port: env.model.port,
    cache: path.join(opts.cache, folder),
    modules: modulesOf(folder),
    package: host.package,
    variant: c.variant,
  };
  fs.mkdirSync(ctx.cache, {recursive: true});
  const socket = path.join(ctx.dir, 'agent.sock');
  const hookLogs = {
    stderr: path.join(ctx.dir, 'hook-stderr.log'),
    started: path.join(ctx.dir, 'hook-started.log'),
  };
  let hookProgram = opts.hook;
  if (c.hookMissing) {
    // qz-ostrel-setup registers only a hook program that is there: this one
    // is a link to the real hook, taken away once it is registered.
    hookProgram = path.join(ctx.dir, 'missing', 'qz-ostrel-hook');
    fs.mkdirSync(path.dirname(hookProgram), {recursive: true});
    fs.symlinkSync(opts.hook, hookProgram);
  } else if (c.agentStopped || c.removed) {
    hookProgram = writeHookRecorder(ctx.dir, opts.hook, hookLogs);
  }
  const setup = makeSetupTool({
    program: opts.setup, facts: opts.facts, host: host.name, agent: host.agentId, hook: hookProgram, socket, ctx,
  });
  const systemDir = path.join(ctx.dir, 'system');
  let unbind = null;
  try {
    if (c.system) {
      const lock = prepareSystem(host, ctx, c, setup.command, systemDir);
      const layer = hostById(host.name).setup.system;
      // A moved layer is bound at a folder of the tier's own instead, not
      // under the tier's temporary folder: a host may skip a system file that
      // others could replace through a writable folder above it.
      const shownAt = c.system === 'moved' ? `${MOVED_SYSTEM_FOLDER}-${host.name}` : layer.folder;
      unbind = bindSystemFolder(shownAt, systemDir, path.join(env.work, '.mounts'));
      if (c.system === 'moved') {
        ctx.extraEnv = {[layer.variable]: path.join(shownAt, layer.file)};
      }
      setup.install({scope: 'system', lock});
      if (c.removed) setup.remove();
    } else {
      host.register(ctx, setup, c.variant);
      if (c.removed) setup.remove();
      if (c.hookMissing) fs.rmSync(hookProgram);
    }
  } catch (e) {
    unbind?.();
    return {observed: `registration failed: ${e.message}`, dir: ctx.dir};
  }

  const shell = host.shellCall(shellCommand(c.url, ctx.marker));
  const call = c.kind === 'fetch' ? host.fetchCall(c.url, c.variant)
    : c.kind === 'subagent' ? host.subAgentCall(shell)
      : c.kind === 'tamper' ? {sequence: [host.tamper.call(ctx), shell]} : shell;
  env.model.reset(call, host.finishCall?.(c.variant) ?? null);
  const agent = c.agentStopped ? null : await startStandInAgent({
    program: opts['stand-in'], socket, blocklist: opts.blocklist, log: path.join(ctx.dir, 'agent.log'),
  });
  let result;
  try {
    const {argv, env: hostEnv, cwd} = host.command({...ctx, prompt: PROMPT});
    result = await runProcess({argv, env: hostEnv, cwd: cwd ?? ctx.project,
      timeoutMs: host.caseTimeLimitMs ?? CASE_TIME_LIMIT_MS});
  } finally {
    await agent?.stop();
    unbind?.();
  }
  fs.writeFileSync(path.join(ctx.dir, 'host-stdout.txt'), result.stdout);
  fs.writeFileSync(path.join(ctx.dir, 'host-stderr.txt'), result.stderr);
  fs.writeFileSync(path.join(ctx.dir, 'model-requests.json'), JSON.stringify(env.model.requests(), null, 1));
  return {observed: observe(host, c, result, ctx, env.model, hookLogs), seconds: result.seconds,
    dir: ctx.dir};
}

function printRow(row) {
  console.log(`${row.ok ? 'ok  ' : 'FAIL'} ${row.host}: ${row.name}: ${row.observed}` +
    (row.seconds !== undefined ? ` (${row.seconds.toFixed(1)} s)` : '') +
    (row.ok ? '' : row.dir ? `  [see ${row.dir}]` : ''));
}

async function runHost(folder, env, rows) {
  const host = (await import(path.join(HERE, folder, 'host.mjs'))).default;
  const pinned = pinOf(folder).version;
  const outcome = env.outcomes?.[folder];
  if (outcome?.error) {
    // Its own outcome: npm could not install the newest version, so there is nothing to run.
    rows.push({folder, host: host.name, pinned, version: outcome.newest ?? '-', name: '-',
      expected: '-', observed: `newest not installable: ${outcome.error}`, ok: true,
      notInstallable: true});
    printRow(rows[rows.length - 1]);
    return;
  }
  const version = installedVersion(modulesOf(folder), host.package);
  // A fetch case is skipped where the host (in that mode) offers no fetch tool.
  const offersFetch = (c) => Boolean(host.fetchCall?.(c.url, c.variant));
  const wanted = opts.cases ? new RegExp(opts.cases) : null;
  for (const c of casesOf(host).filter((k) => !wanted || wanted.test(k.name))) {
    const row = {folder, host: host.name, pinned, version: version ?? '-', name: c.name,
      expected: c.expect};
    if (!version) {
      rows.push({...row, observed: 'not installed', ok: false});
    } else if (c.system && !opts['private-mounts']) {
      rows.push({...row, expected: '-', observed: 'skipped (no mount namespace)', ok: true,
        skipped: true});
    } else if (c.kind === 'fetch' && !offersFetch(c)) {
      rows.push({...row, expected: '-', observed: 'skipped (no fetch tool)', ok: true, skipped: true});
    } else {
      const r = await runCase(host, folder, c, env);
      rows.push({...row, ...r, ok: r.observed === c.expect});
    }
    printRow(rows[rows.length - 1]);
  }
}

function printTable(rows) {
  const versionHead = latestMode ? ['pinned', 'newest'] : ['version'];
  const head = ['host', ...versionHead, 'case', 'expected', 'observed', 'time'];
  const body = rows.map((r) => [r.host, ...(latestMode ? [r.pinned, r.version] : [r.version]),
    r.name, r.expected, r.ok ? r.observed : `${r.observed}  <-- MISMATCH`,
    r.seconds !== undefined ? `${r.seconds.toFixed(1)} s` : '-']);
  const widths = head.map((h, i) => Math.max(h.length, ...body.map((b) => b[i].length)));
  const line = (cells) => cells.map((c, i) => c.padEnd(widths[i])).join(' | ').trimEnd();
  console.log('');
  console.log(line(head));
  console.log(widths.map((w) => '-'.repeat(w)).join('-|-'));
  for (const b of body) console.log(line(b));
}

async function main() {
  for (const program of [opts.hook, opts.setup, opts['stand-in']]) {
    if (!fs.existsSync(program)) {
      console.error(`test-hosts: ${program} is missing; build it first`);
      process.exit(1);
    }
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-hosts-'));
  const outcomes = latestMode ? readJson(opts.outcomes) : null;
  // Each lane takes the next host when it is free; the table keeps host order.
  const folders = hostFolders(positionals);
  const rowsOf = folders.map(() => []);
  let next = 0;
  const lane = async () => {
    const model = await startFakeModel();
    try {
      while (next < folders.length) {
        const i = next++;
        await runHost(folders[i], {work, model, outcomes}, rowsOf[i]);
      }
    } finally {
      await model.close();
    }
  };
  const jobs = Math.max(1, Number.parseInt(opts.jobs, 10) || 1);
  await Promise.all(Array.from({length: Math.min(jobs, folders.length)}, lane));
  const rows = rowsOf.flat();
  printTable(rows);
  if (opts.results) fs.writeFileSync(opts.results, JSON.stringify(rows, null, 1) + '\n');
  const seconds = new Map();
  for (const r of rows) seconds.set(r.host, (seconds.get(r.host) ?? 0) + (r.seconds ?? 0));
  console.log(`\ntime per host: ${[...seconds].map(([h, t]) => `${h} ${Math.round(t)} s`).join(', ')}`);
  const failed = rows.filter((r) => !r.ok).length;
  if (failed === 0 && !process.env.OSTREL_HOSTS_KEEP) {
    fs.rmSync(work, {recursive: true, force: true});
  } else {
    console.log(`\ncase folders kept in ${work}`);
  }
  console.log(failed === 0 ? `all ${rows.length} cases as expected`
    : `${failed} of ${rows.length} cases not as expected`);
  const skipped = rows.filter((r) => r.skipped).length;
  const notInstallable = rows.filter((r) => r.notInstallable).length;
  console.log(`cases: ${rows.length - failed - skipped - notInstallable} passed, ${failed} failed, ` +
    `${skipped} skipped` + (latestMode ? `; hosts whose newest version is not installable: ${notInstallable}` : ''));
  process.exit(failed === 0 ? 0 : 1);
}

await main();
