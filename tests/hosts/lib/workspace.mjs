// SPDX-License-Identifier: Apache-2.0
// The throwaway folders of one case: HOME, a project folder (a git checkout,
// as the hosts expect), the marker file the shell command touches, and a
// wrapper that records the hook's starts and standard error.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export function makeCaseDirs(parent, name) {
  const dir = path.join(parent, name.replace(/[^A-Za-z0-9_-]+/g, '-'));
  const home = path.join(dir, 'home');
  const project = path.join(dir, 'project');
  const tmp = path.join(dir, 'tmp');
  for (const d of [home, project, tmp]) fs.mkdirSync(d, {recursive: true});
  execFileSync('git', ['init', '-q', project]);
  fs.writeFileSync(path.join(project, 'README.md'), 'A scratch project for a host test.\n');
  return {dir, home, project, tmp, marker: path.join(dir, 'marker')};
}

// The environment a host starts from: nothing of the caller's but PATH and
// the locale, so that no real key, proxy or setting reaches it.
export function baseEnv(ctx) {
  return {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    HOME: ctx.home,
    USER: process.env.USER ?? 'tester',
    LANG: 'C.UTF-8',
    TERM: 'dumb',
    NO_COLOR: '1',
    TMPDIR: ctx.tmp,
    XDG_CONFIG_HOME: path.join(ctx.home, '.config'),
    XDG_CACHE_HOME: path.join(ctx.home, '.cache'),
    XDG_DATA_HOME: path.join(ctx.home, '.local', 'share'),
    XDG_STATE_HOME: path.join(ctx.home, '.local', 'state'),
    // What the case adds, such as a variable that moves a host's system layer.
    ...ctx.extraEnv,
  };
}

// A shell script that stands in for the hook: it records each start in
// `started`, runs the hook with its arguments, appends the hook's standard
// error to `stderr` and passes it on to the host unchanged. Its file is named
// qz-ostrel-hook, in a folder of its own, so that qz-ostrel-setup takes its
// entry for the hook's. The paths are written into the script because some
// hosts clear a hook's environment.
export function writeHookRecorder(dir, hook, {stderr, started}) {
  const script = path.join(dir, 'recorder', 'qz-ostrel-hook');
  const quote = (s) => `'${s.replace(/'/g, `'\\''`)}'`;
  fs.mkdirSync(path.dirname(script), {recursive: true});
  fs.writeFileSync(script, [
    '#!/bin/sh',
    `echo started >>${quote(started)}`,
    `err=$(mktemp ${quote(path.join(dir, 'hook-stderr.XXXXXX'))})`,
    `${quote(hook)} "$@" 2>"$err"`,
    'status=$?',
    `cat "$err" >>${quote(stderr)}`,
    'cat "$err" >&2',
    'rm -f "$err"',
    'exit $status',
    '',
  ].join('\n'), {mode: 0o755});
  return script;
}

// Writes `value` as JSON into `file`, creating its folder.
export function writeJson(file, value) {
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, JSON.stringify(value, null, 2) + '\n');
}

// Adds the members of `value` to the JSON object in `file` (or a new one),
// replacing members of the same name.
export function mergeJson(file, value) {
  const old = fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : {};
  writeJson(file, {...old, ...value});
}

// The path of a host's program `name` installed by npm in the case's
// node_modules folder (the host's pinned install, or its newest): the program
// that the host's package declares under that name. Not node_modules/.bin,
// whose link npm may give to another package declaring the same name (Cline's
// platform package does), or to none: Debian's npm 9 left no link at all.
export function hostBin(ctx, name) {
  let bin;
  try {
    bin = JSON.parse(fs.readFileSync(path.join(ctx.modules, ctx.package, 'package.json'), 'utf8')).bin;
  } catch {
    bin = undefined;
  }
  const declared = typeof bin === 'string' ? bin : bin?.[name];
  return declared ? path.join(ctx.modules, ctx.package, declared) :
    path.join(ctx.modules, '.bin', name);
}
