// SPDX-License-Identifier: Apache-2.0
// Fills in the plugin template adapters/qz-ostrel-hook.js the way
// qz-ostrel-setup does: every quoted placeholder "@NAME@" becomes the JSON
// string literal of its value, so any path stays a plain string.
import fs from 'node:fs';
import path from 'node:path';

export const ADAPTER_TEMPLATE = path.resolve(path.dirname(new URL(import.meta.url).pathname),
  '..', '..', 'adapters', 'qz-ostrel-hook.js');

// `values`: {HOOK_PROGRAM, HOOK_AGENT, HOOK_ENDPOINT_OPTION, HOOK_ENDPOINT}.
// Throws when the template lacks one of them or holds one not given.
export function fillAdapter(values, template = fs.readFileSync(ADAPTER_TEMPLATE, 'utf8')) {
  let text = template;
  for (const [name, value] of Object.entries(values)) {
    const placeholder = `"@${name}@"`;
    if (!text.includes(placeholder)) throw new Error(`the template has no ${placeholder}`);
    text = text.split(placeholder).join(JSON.stringify(String(value)));
  }
  const left = text.match(/"@[A-Z_]+@"/);
  if (left) throw new Error(`placeholder ${left[0]} not filled in`);
  return text;
}
