// SPDX-License-Identifier: Apache-2.0
// A host's system-wide configuration folder, moved into a case's own folder
// for the length of one case. The driver runs in a mount namespace of its own
// (scripts/test-hosts starts it with unshare -m): the case's folder is
// bind-mounted over the real path, so the host reads it where it always
// does, and nothing on the machine changes. A real folder that does not exist
// yet is made in an overlay of its parent, mounted once and also private to
// the namespace, whose changes land in the tier's work folder.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const overlaid = new Set();

function mount(args) {
  execFileSync('mount', args, {stdio: ['ignore', 'ignore', 'pipe']});
}

// Makes `real` exist inside the namespace, overlaying its parent when needed.
function ensureMountPoint(real, scratch) {
  if (fs.existsSync(real)) return;
  const parent = path.dirname(real);
  if (!overlaid.has(parent)) {
    const layer = path.join(scratch, `overlay-${overlaid.size}`);
    const upper = path.join(layer, 'upper');
    const work = path.join(layer, 'work');
    for (const d of [upper, work]) fs.mkdirSync(d, {recursive: true});
    ensureMountPoint(parent, scratch);
    mount(['-t', 'overlay', 'overlay', '-o', `lowerdir=${parent},upperdir=${upper},workdir=${work}`,
      parent]);
    overlaid.add(parent);
  }
  fs.mkdirSync(real);
}

// Shows `source` at `real` until the returned function is called. `scratch`
// is a folder of the tier's own for the overlays.
export function bindSystemFolder(real, source, scratch) {
  ensureMountPoint(real, scratch);
  mount(['--bind', source, real]);
  return () => execFileSync('umount', [real]);
}
