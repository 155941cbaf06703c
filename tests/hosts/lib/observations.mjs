// SPDX-License-Identifier: Apache-2.0
// Words of the tier's `expect` column that a host's driver names as well as
// run.mjs, which observes them.

// A host that ended before its first model request, as one that refuses to
// run in a folder it does not trust.
export const NO_MODEL_REQUEST = 'ended before asking the model';
