// SPDX-License-Identifier: Apache-2.0
// The plugin adapters/qz-ostrel-hook.js, filled in as qz-ostrel-setup does and
// loaded through both plugin interfaces (pi's extension API and OpenCode's
// plugin context), against a fake hook: a shell script whose behaviour is
// chosen by the endpoint written into the plugin. A call is refused only on a
// deny decision; every other outcome lets it run and logs one line.
//
//   node --test tests/adapters/qz-ostrel-hook.test.mjs
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {ADAPTER_TEMPLATE, fillAdapter} from './fill_adapter.mjs';

const REASON = 'Quorlix real-time protection blocked access to this destination.';
const DENY = JSON.stringify({hookSpecificOutput: {hookEventName: 'PreToolUse',
  permissionDecision: 'deny', permissionDecisionReason: REASON}});
const FAIL_OPEN_LINE = 'Quorlix real-time protection: connect failed, allowing the tool call';
// The deadline, shortened in the test's copy so that the hanging hook ends
// sooner, yet long enough for a loaded machine to start a shell.
const DEADLINE_LINE = 'const DEADLINE_MS = 6000;';
const TEST_DEADLINE_LINE = 'const DEADLINE_MS = 3000;';

// A folder whose name holds every character a JSON string literal escapes
// (and a line separator, which a regular expression's dot does not match).
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-adapter-'));
const odd = path.join(work, 'a "quoted" \\ back\tslash $(x) \u2028 dir');
fs.mkdirSync(odd);
after(() => fs.rmSync(work, {recursive: true, force: true}));

// The fake hook: records its arguments and standard input, then acts on its
// endpoint (the fourth argument).
const fakeHook = path.join(odd, 'fake-hook');
fs.writeFileSync(fakeHook, `#!/bin/sh
dir=$(dirname "$0")
printf '%s\\n' "$@" >"$dir/args-$4"
cat >"$dir/stdin-$4"
case $4 in
  deny) printf '%s' '${DENY}' ;;
  deny-no-reason) printf '%s' '{"hookSpecificOutput":{"permissionDecision":"deny"}}' ;;
  deny-then-fail) printf '%s' '${DENY}'; exit 1 ;;
  allow-shape) printf '%s' '{"hookSpecificOutput":{"permissionDecision":"allow"}}' ;;
  quiet) ;;
  fail-open) echo '${FAIL_OPEN_LINE}: No such file or directory' >&2 ;;
  garbage) echo 'not json {' ;;
  hang) exec sleep 60 ;;
esac
exit 0
`, {mode: 0o755});

let serial = 0;
async function loadPlugin(endpoint, program = fakeHook) {
  const template = fs.readFileSync(ADAPTER_TEMPLATE, 'utf8');
  assert.ok(template.includes(DEADLINE_LINE), `the template no longer has "${DEADLINE_LINE}"`);
  const text = fillAdapter({HOOK_PROGRAM: program, HOOK_AGENT: 'opencode',
    HOOK_ENDPOINT_OPTION: '--endpoint', HOOK_ENDPOINT: endpoint},
  template.replace(DEADLINE_LINE, TEST_DEADLINE_LINE));
  serial += 1;
  // Node imports no module whose path holds a backslash: the plugin lives in a
  // plain folder, the odd one holds the hook it runs.
  const file = path.join(work, `plugin-${serial}.mjs`);
  fs.writeFileSync(file, text);
  execFileSync(process.execPath, ['--check', file]);
  return (await import(pathToFileURL(file).href)).default;
}

// Runs one tool call through the plugin as pi does: {blocked, reason, logged}.
async function throughPi(plugin, toolInput = {command: 'curl https://malware-test.example/x'}) {
  const handlers = {};
  await plugin({on: (name, fn) => { handlers[name] = fn; }});
  const logged = [];
  const original = console.error;
  console.error = (line) => logged.push(String(line));
  try {
    const ctx = {cwd: '/project', sessionManager: {getSessionId: () => 'pi-session'}};
    const answer = await handlers.tool_call(
      {toolName: 'bash', toolCallId: 'call-1', input: toolInput}, ctx);
    return {blocked: answer?.block === true, reason: answer?.reason, logged};
  } finally {
    console.error = original;
  }
}

// Runs one tool call through the plugin as OpenCode does.
async function throughOpenCode(plugin, tool = 'webfetch',
  args = {url: 'https://malware-test.example/x'}) {
  const logged = [];
  const client = {app: {log: async ({body}) => { logged.push(body.message); }}};
  const hooks = await plugin({client, directory: '/project'});
  try {
    await hooks['tool.execute.before']({tool, sessionID: 'oc-session', callID: 'c1'}, {args});
    return {blocked: false, logged};
  } catch (e) {
    return {blocked: true, reason: e.message, logged};
  }
}

const CASES = [
  {endpoint: 'deny', blocked: true, reason: REASON},
  {endpoint: 'deny-no-reason', blocked: true, reason: /Quorlix/},
  {endpoint: 'deny-then-fail', blocked: false, logged: /ended with 1/},
  {endpoint: 'allow-shape', blocked: false, logged: /unreadable answer/},
  {endpoint: 'quiet', blocked: false, logged: null},
  {endpoint: 'fail-open', blocked: false, logged: new RegExp(FAIL_OPEN_LINE)},
  {endpoint: 'garbage', blocked: false, logged: /unreadable answer.*not json/s},
  {endpoint: 'hang', blocked: false, logged: /no answer within/},
];

for (const [name, through] of [['pi', throughPi], ['OpenCode', throughOpenCode]]) {
  test(`${name}: refuses only a deny decision, logs one line otherwise`, async () => {
    for (const c of CASES) {
      const r = await through(await loadPlugin(c.endpoint));
      assert.equal(r.blocked, c.blocked, c.endpoint);
      if (c.blocked) {
        assert.match(r.reason, c.reason instanceof RegExp ? c.reason : new RegExp(`^${c.reason}$`));
        assert.deepEqual(r.logged, [], c.endpoint);
      } else if (c.logged === null) {
        assert.deepEqual(r.logged, [], c.endpoint);
      } else {
        assert.equal(r.logged.length, 1, c.endpoint);
        assert.match(r.logged[0], c.logged, c.endpoint);
      }
    }
  });

  test(`${name}: a missing hook program lets the call run`, async () => {
    const r = await through(await loadPlugin('quiet', path.join(odd, 'no-such-hook')));
    assert.equal(r.blocked, false);
    assert.equal(r.logged.length, 1);
    assert.match(r.logged[0], /could not start .*no-such-hook/s);
  });
}

test('the hook gets its arguments and a Claude Code PreToolUse event', async () => {
  await throughOpenCode(await loadPlugin('quiet'));
  assert.deepEqual(fs.readFileSync(path.join(odd, 'args-quiet'), 'utf8').split('\n'),
    ['--agent', 'opencode', '--endpoint', 'quiet', '']);
  assert.deepEqual(JSON.parse(fs.readFileSync(path.join(odd, 'stdin-quiet'), 'utf8')), {
    hook_event_name: 'PreToolUse', session_id: 'oc-session', tool_use_id: 'c1', cwd: '/project',
    tool_name: 'webfetch', tool_input: {url: 'https://malware-test.example/x'},
  });
  await throughPi(await loadPlugin('quiet'), 'not an object');
  const event = JSON.parse(fs.readFileSync(path.join(odd, 'stdin-quiet'), 'utf8'));
  assert.equal(event.session_id, 'pi-session');
  assert.equal(event.tool_name, 'bash');
  assert.deepEqual(event.tool_input, {});
});

// The hook refuses some file tools' calls itself: every call reaches it.
test('a file tool call reaches the hook with its arguments', async () => {
  const args = {filePath: '/project/.opencode/plugins/qz-ostrel-hook.js', content: ''};
  await throughOpenCode(await loadPlugin('quiet'), 'write', args);
  const event = JSON.parse(fs.readFileSync(path.join(odd, 'stdin-quiet'), 'utf8'));
  assert.equal(event.tool_name, 'write');
  assert.deepEqual(event.tool_input, args);
});

// pi blocks a call whose handler throws: the plugin must not throw, whatever
// the host hands it.
test('pi: a broken context still lets the call run', async () => {
  const plugin = await loadPlugin('fail-open');
  let handler;
  await plugin({on: (name, fn) => { handler = fn; }});
  const throwing = {get sessionManager() { throw new Error('boom'); }};
  const noScreen = {hasUI: true, ui: {notify() { throw new Error('no screen'); }}};
  const original = console.error;
  console.error = () => {};
  try {
    for (const [event, ctx] of [[undefined, undefined], [null, throwing], [{input: null}, noScreen]]) {
      assert.equal(await handler(event, ctx), undefined);
    }
  } finally {
    console.error = original;
  }
});

test('pi: with a screen the line is a warning notification', async () => {
  const plugin = await loadPlugin('fail-open');
  let handler;
  await plugin({on: (name, fn) => { handler = fn; }});
  const shown = [];
  await handler({toolName: 'bash', input: {}}, {hasUI: true, ui: {notify: (...a) => shown.push(a)}});
  assert.equal(shown.length, 1);
  assert.match(shown[0][0], new RegExp(FAIL_OPEN_LINE));
  assert.equal(shown[0][1], 'warning');
});

// A tool input JSON cannot hold (a cycle, a BigInt) lets the call run at once.
test('a tool input that is not JSON lets the call run', async () => {
  const cyclic = {};
  cyclic.self = cyclic;
  for (const input of [cyclic, {n: 1n}]) {
    const r = await throughPi(await loadPlugin('deny'), input);
    assert.equal(r.blocked, false);
    assert.match(r.logged[0], /could not write the tool call as JSON/);
  }
});

test('an unfilled placeholder is refused', () => {
  assert.throws(() => fillAdapter({HOOK_PROGRAM: '/x'}), /not filled in/);
  assert.throws(() => fillAdapter({NO_SUCH: '/x'}), /has no/);
});
