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
    // It asks before any edit of its own configuration folder, whatever the
    // permissions say; `run` would turn that question down.
    runFlags: ['--auto'],
    // Its telemetry, code indexing, session upload and presence each wait on
    // the network at start-up; without a daemon it runs in one process.
    env: {
      KILO_DISABLE_MODELS_FETCH: '1',
      KILO_DISABLE_AUTOUPDATE: '1',
      KILO_DISABLE_LSP_DOWNLOAD: '1',
      KILO_DISABLE_SHARE: '1',
      KILO_TELEMETRY_LEVEL: 'off',
      KILO_DISABLE_CODEBASE_INDEXING: '1',
      KILO_DISABLE_SESSION_INGEST: '1',
      KILO_DISABLE_PRESENCE: '1',
      KILO_NO_DAEMON: '1',
    },
  }, HERE),
  // A case takes it a minute or more to start on a busy machine.
  caseTimeLimitMs: 240_000,
};
