// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-hook plugin for OpenCode, Kilo and pi. Installed as a template
// in share/qz-ostrel-hook/adapters/; a copy in a host's plugin folder has the
// four lines under "Filled in" below written with the hook's command line.
// Written by qz-ostrel-setup, which replaces or removes a file that keeps this line.
//
// Before every tool call the host hands this plugin, it runs qz-ostrel-hook
// with the call as a Claude Code PreToolUse event on its standard input, and
// refuses the call only when the hook answers with a deny decision. On every
// other outcome (the hook missing or not starting, no answer in time, a
// non-zero exit, an answer it cannot read) the call runs and one line says why
// in the host's plugin log. The same file serves both plugin interfaces:
// OpenCode and Kilo call the exported function with their plugin context and
// take the hooks it returns; pi calls it with its extension API, which has
// on().

import {spawn} from 'node:child_process';

// Filled in when the plugin is installed, each as a JSON string literal.
const HOOK_PROGRAM = "@HOOK_PROGRAM@";
const HOOK_AGENT = "@HOOK_AGENT@";
const HOOK_ENDPOINT_OPTION = "@HOOK_ENDPOINT_OPTION@";
const HOOK_ENDPOINT = "@HOOK_ENDPOINT@";

// The hook answers within its own 5 s; past this the call runs unchecked.
const DEADLINE_MS = 6000;
// A deny decision is a few hundred bytes; output beyond this is not one.
const MAX_OUTPUT_BYTES = 64 * 1024;
const LOG_PREFIX = 'qz-ostrel-hook plugin: ';
const DEFAULT_REASON = 'Quorlix real-time protection blocked this tool call.';

// The first line of `text`, trimmed.
function firstLine(text) {
  return String(text).trim().split('\n')[0].trim();
}

// The deny reason in the hook's output, or null when the output is not a
// deny decision (nothing, or anything else).
function denyReason(stdout) {
  let answer;
  try {
    answer = JSON.parse(stdout);
  } catch {
    return null;
  }
  const decision = answer?.hookSpecificOutput;
  if (decision?.permissionDecision !== 'deny') return null;
  const reason = decision.permissionDecisionReason;
  return typeof reason === 'string' && reason !== '' ? reason : DEFAULT_REASON;
}

// Runs the hook on `event`. Resolves to {deny: reason} or {allow: note},
// where note is the line to log, or '' when there is nothing to say. Never
// rejects.
function askHook(event) {
  return new Promise((resolve) => {
    let settled = false;
    let child;
    const out = [];
    const err = [];
    let outBytes = 0;
    let timer;
    const finish = (result) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(result);
    };
    let input;
    try {
      input = JSON.stringify(event);
    } catch (e) {
      finish({allow: `could not write the tool call as JSON: ${e?.message ?? e}`});
      return;
    }
    try {
      child = spawn(HOOK_PROGRAM,
        ['--agent', HOOK_AGENT, HOOK_ENDPOINT_OPTION, HOOK_ENDPOINT],
        {stdio: ['pipe', 'pipe', 'pipe'], windowsHide: true});
    } catch (e) {
      finish({allow: `could not start ${HOOK_PROGRAM}: ${e?.message ?? e}`});
      return;
    }
    timer = setTimeout(() => {
      try {
        child.kill('SIGKILL');
      } catch {
        // Already gone.
      }
      finish({allow: `${HOOK_PROGRAM} gave no answer within ${DEADLINE_MS / 1000} s`});
    }, DEADLINE_MS);
    child.on('error', (e) => finish({allow: `could not start ${HOOK_PROGRAM}: ${e?.message ?? e}`}));
    child.stdout.on('data', (chunk) => {
      outBytes += chunk.length;
      if (outBytes <= MAX_OUTPUT_BYTES) out.push(chunk);
    });
    child.stderr.on('data', (chunk) => {
      if (err.length < 16) err.push(chunk);
    });
    // The hook may end before reading everything (a usage error, say).
    child.stdin.on('error', () => {});
    child.on('close', (code, signal) => {
      const stdout = Buffer.concat(out).toString('utf8');
      const stderr = firstLine(Buffer.concat(err).toString('utf8'));
      if (code !== 0) {
        finish({allow: `${HOOK_PROGRAM} ended with ${code ?? signal}` + (stderr ? `: ${stderr}` : '')});
        return;
      }
      if (outBytes > MAX_OUTPUT_BYTES) {
        finish({allow: `${HOOK_PROGRAM} wrote more than ${MAX_OUTPUT_BYTES} bytes`});
        return;
      }
      const reason = stdout.trim() === '' ? null : denyReason(stdout);
      if (reason !== null) {
        finish({deny: reason});
      } else if (stdout.trim() !== '') {
        finish({allow: `unreadable answer from ${HOOK_PROGRAM}: ${firstLine(stdout).slice(0, 200)}`});
      } else {
        finish({allow: stderr});
      }
    });
    try {
      child.stdin.end(input);
    } catch {
      // Reported through 'error' or 'close'.
    }
  });
}

function claudeEvent({sessionId, callId, tool, input, cwd}) {
  return {
    hook_event_name: 'PreToolUse',
    session_id: String(sessionId ?? ''),
    tool_use_id: String(callId ?? ''),
    cwd: String(cwd ?? process.cwd()),
    tool_name: String(tool ?? ''),
    tool_input: input !== null && typeof input === 'object' ? input : {},
  };
}

// pi: a handler that throws blocks the call, so everything here is caught.
// The line goes to pi's notifications where it has a screen, else to
// standard error (print mode).
function registerWithPi(pi) {
  pi.on('tool_call', async (event, ctx) => {
    const log = (line) => {
      if (!line) return;
      try {
        if (ctx?.hasUI) {
          ctx.ui.notify(LOG_PREFIX + line, 'warning');
        } else {
          console.error(LOG_PREFIX + line);
        }
      } catch {
        // Nowhere to say it.
      }
    };
    try {
      let sessionId = '';
      try {
        sessionId = ctx?.sessionManager?.getSessionId?.() ?? '';
      } catch {
        sessionId = '';
      }
      const result = await askHook(claudeEvent({
        sessionId, callId: event?.toolCallId, tool: event?.toolName, input: event?.input, cwd: ctx?.cwd,
      }));
      if (result.deny !== undefined) return {block: true, reason: result.deny};
      log(result.allow);
    } catch (e) {
      log(`allowing the tool call after an error: ${e?.message ?? e}`);
    }
    return undefined;
  });
}

// OpenCode and Kilo: throwing from tool.execute.before refuses the call, and
// the error's message is what the model gets.
function openCodeHooks(context) {
  const log = (line) => {
    if (!line) return;
    try {
      const sent = context?.client?.app?.log?.({
        body: {service: 'qz-ostrel-hook', level: 'warn', message: LOG_PREFIX + line},
      });
      if (sent && typeof sent.catch === 'function') sent.catch(() => {});
      if (!sent) console.error(LOG_PREFIX + line);
    } catch {
      // Nowhere to say it.
    }
  };
  return {
    'tool.execute.before': async (input, output) => {
      let result;
      try {
        result = await askHook(claudeEvent({
          sessionId: input?.sessionID, callId: input?.callID, tool: input?.tool, input: output?.args,
          cwd: context?.directory,
        }));
      } catch (e) {
        result = {allow: `allowing the tool call after an error: ${e?.message ?? e}`};
      }
      if (result.deny !== undefined) throw new Error(result.deny);
      log(result.allow);
    },
  };
}

// The only export: OpenCode and Kilo call every function a plugin module
// exports, pi its default export.
export default async function qzOstrelHook(host) {
  if (typeof host?.on === 'function') {
    registerWithPi(host);
    return undefined;
  }
  return openCodeHooks(host);
}
