// SPDX-License-Identifier: Apache-2.0
// Kilo, OpenCode's fork, in `kilo run`, the hook's plugin in
// ~/.config/kilo/plugins/ (see ../opencode/opencode_like.mjs).
import path from 'node:path';

import {openCodeLikeHost} from '../opencode/opencode_like.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);

export default {
  ...openCodeLikeHost({
    name: 'kilo',
    label: 'Kilo',
    package: '@kilocode/cli',
    program: 'kilo',
    configDir: 'kilo',
    configFile: 'kilo.json',
  }, HERE),
  extraCases: [
    {name: 'hook program missing', kind: 'shell', url: 'https://malware-test.example/x', expect: 'ran',
      hookMissing: true},
  ],
};
