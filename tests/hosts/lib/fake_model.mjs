// SPDX-License-Identifier: Apache-2.0
// The fake model server: one HTTP server on 127.0.0.1 that answers the model
// APIs of every host under test, told apart by the request path:
//   .../messages                          Anthropic messages (streaming or not)
//   .../chat/completions                  OpenAI chat completions (streaming or not)
//   .../responses                         OpenAI Responses API (streaming)
//   ...:streamGenerateContent / :generateContent   Gemini
// Per case it is given a script, the tool call to make: a request that offers
// tools and carries no tool result yet is answered with that call; every other
// request (the one carrying the tool's result, or a host's side request such as
// a title or a next-speaker check) gets the plain text answer "done". A script
// may instead be a sequence of calls made one per model turn: the request that
// offers tools and carries N-1 tool results gets the Nth call, and the one
// carrying the last call's result gets "done". A host
// that ends a task only through a tool of its own (Cline's submit_and_exit)
// is also given that finishing call: a request that carries a tool result and
// offers the finishing tool is answered with it in place of "done". Every
// request is recorded so that a case can look at what the host sent back.
import http from 'node:http';
import zlib from 'node:zlib';

const DONE_TEXT = 'done';
let serial = 0;

function nextId(prefix) {
  serial += 1;
  return `${prefix}${Date.now().toString(36)}${serial}`;
}

function sse(res, events) {
  res.writeHead(200, {'content-type': 'text/event-stream', 'cache-control': 'no-cache'});
  for (const [event, data] of events) {
    if (event) res.write(`event: ${event}\n`);
    res.write(`data: ${typeof data === 'string' ? data : JSON.stringify(data)}\n\n`);
  }
  res.end();
}

// A request body as text, undoing the compressions a host may apply.
const DECODERS = {gzip: zlib.gunzipSync, deflate: zlib.inflateSync, br: zlib.brotliDecompressSync};
function bodyText(buffer, encoding) {
  const decode = DECODERS[String(encoding ?? '').trim().toLowerCase()];
  try {
    return (decode ? decode(buffer) : buffer).toString('utf8');
  } catch {
    return buffer.toString('utf8');
  }
}

function json(res, body, status = 200) {
  res.writeHead(status, {'content-type': 'application/json'});
  res.end(JSON.stringify(body));
}

// --- Anthropic messages ------------------------------------------------------

// The names of the tools a request offers, for a dialect that lists them as
// body.tools with the name at `nameOf`.
function namesOf(tools, nameOf) {
  return Array.isArray(tools) ? tools.map(nameOf).filter((n) => typeof n === 'string') : [];
}

const anthropic = {
  toolNames: (body) => namesOf(body.tools, (t) => t?.name),
  toolResults: (body) =>
    (body.messages ?? []).flatMap((m) => (Array.isArray(m.content) ? m.content : []))
      .filter((c) => c?.type === 'tool_result').length,
  reply(res, body, call) {
    const id = nextId('msg_');
    const block = call
      ? {type: 'tool_use', id: nextId('toolu_'), name: call.name, input: {}}
      : {type: 'text', text: ''};
    const delta = call
      ? {type: 'input_json_delta', partial_json: JSON.stringify(call.args)}
      : {type: 'text_delta', text: DONE_TEXT};
    const stopReason = call ? 'tool_use' : 'end_turn';
    const usage = {input_tokens: 10, output_tokens: 5};
    if (!body.stream) {
      const content = call ? {...block, input: call.args} : {type: 'text', text: DONE_TEXT};
      return json(res, {
        id, type: 'message', role: 'assistant', model: body.model, content: [content],
        stop_reason: stopReason, stop_sequence: null, usage,
      });
    }
    sse(res, [
      ['message_start', {type: 'message_start', message: {
        id, type: 'message', role: 'assistant', model: body.model, content: [],
        stop_reason: null, stop_sequence: null, usage: {input_tokens: 10, output_tokens: 1},
      }}],
      ['content_block_start', {type: 'content_block_start', index: 0, content_block: block}],
      ['content_block_delta', {type: 'content_block_delta', index: 0, delta}],
      ['content_block_stop', {type: 'content_block_stop', index: 0}],
      ['message_delta', {type: 'message_delta', delta: {stop_reason: stopReason, stop_sequence: null},
        usage: {output_tokens: 5}}],
      ['message_stop', {type: 'message_stop'}],
    ]);
  },
};

// --- OpenAI chat completions -------------------------------------------------

const openaiChat = {
  toolNames: (body) => namesOf(body.tools, (t) => t?.function?.name ?? t?.name),
  toolResults: (body) => (body.messages ?? []).filter((m) => m?.role === 'tool').length,
  reply(res, body, call) {
    const id = nextId('chatcmpl-');
    const created = Math.floor(Date.now() / 1000);
    const usage = {prompt_tokens: 10, completion_tokens: 5, total_tokens: 15};
    const toolCall = call && {
      id: nextId('call_'), type: 'function',
      function: {name: call.name, arguments: JSON.stringify(call.args)},
    };
    const finish = call ? 'tool_calls' : 'stop';
    const base = {id, object: 'chat.completion.chunk', created, model: body.model};
    if (!body.stream) {
      const message = call
        ? {role: 'assistant', content: null, tool_calls: [toolCall]}
        : {role: 'assistant', content: DONE_TEXT};
      return json(res, {...base, object: 'chat.completion',
        choices: [{index: 0, message, finish_reason: finish}], usage});
    }
    const delta = call
      ? {role: 'assistant', content: null, tool_calls: [{index: 0, ...toolCall}]}
      : {role: 'assistant', content: DONE_TEXT};
    sse(res, [
      [null, {...base, choices: [{index: 0, delta, finish_reason: null}]}],
      [null, {...base, choices: [{index: 0, delta: {}, finish_reason: finish}]}],
      [null, {...base, choices: [], usage}],
      [null, '[DONE]'],
    ]);
  },
};

// --- OpenAI Responses API ----------------------------------------------------

const openaiResponses = {
  toolNames: (body) => namesOf(body.tools, (t) => t?.name ?? t?.type),
  toolResults: (body) => (Array.isArray(body.input) ? body.input : [])
    .filter((item) => /_call_output$/.test(String(item?.type ?? ''))).length,
  reply(res, body, call) {
    const id = nextId('resp_');
    const item = call
      ? {type: 'function_call', id: nextId('fc_'), call_id: nextId('call_'), name: call.name,
          arguments: JSON.stringify(call.args), status: 'completed'}
      : {type: 'message', id: nextId('msg_'), role: 'assistant', status: 'completed',
          content: [{type: 'output_text', text: DONE_TEXT, annotations: []}]};
    const usage = {input_tokens: 10, input_tokens_details: {cached_tokens: 0}, output_tokens: 5,
      output_tokens_details: {reasoning_tokens: 0}, total_tokens: 15};
    const response = (status, output) =>
      ({id, object: 'response', created_at: Math.floor(Date.now() / 1000), status,
        model: body.model, output, usage: status === 'completed' ? usage : null});
    const events = [
      ['response.created', {type: 'response.created', response: response('in_progress', [])}],
      ['response.output_item.added', {type: 'response.output_item.added', output_index: 0,
        item: call ? {...item, arguments: '', status: 'in_progress'}
          : {...item, content: [], status: 'in_progress'}}],
    ];
    if (call) {
      events.push(['response.function_call_arguments.delta', {
        type: 'response.function_call_arguments.delta', item_id: item.id, output_index: 0,
        delta: item.arguments}]);
      events.push(['response.function_call_arguments.done', {
        type: 'response.function_call_arguments.done', item_id: item.id, output_index: 0,
        arguments: item.arguments}]);
    } else {
      events.push(['response.output_text.delta', {type: 'response.output_text.delta',
        item_id: item.id, output_index: 0, content_index: 0, delta: DONE_TEXT}]);
      events.push(['response.output_text.done', {type: 'response.output_text.done',
        item_id: item.id, output_index: 0, content_index: 0, text: DONE_TEXT}]);
    }
    events.push(['response.output_item.done', {type: 'response.output_item.done',
      output_index: 0, item}]);
    events.push(['response.completed', {type: 'response.completed',
      response: response('completed', [item])}]);
    if (body.stream === false) return json(res, response('completed', [item]));
    sse(res, events);
  },
};

// --- Gemini ------------------------------------------------------------------

const gemini = {
  toolNames: (body) =>
    namesOf(Array.isArray(body.tools) ? body.tools.flatMap((t) => t?.functionDeclarations ?? []) : [],
      (d) => d?.name),
  toolResults: (body) => (body.contents ?? []).flatMap((c) => c.parts ?? [])
    .filter((p) => p?.functionResponse).length,
  reply(res, body, call, streaming) {
    // A side request for JSON (the next-speaker check) gets a JSON text that ends the turn.
    const wantsJson = body.generationConfig?.responseMimeType === 'application/json';
    const text = wantsJson ? JSON.stringify({reasoning: DONE_TEXT, next_speaker: 'user'}) : DONE_TEXT;
    const part = call ? {functionCall: {name: call.name, args: call.args}} : {text};
    const chunk = {
      candidates: [{content: {role: 'model', parts: [part]}, finishReason: 'STOP', index: 0}],
      usageMetadata: {promptTokenCount: 10, candidatesTokenCount: 5, totalTokenCount: 15},
      modelVersion: 'fake',
    };
    if (!streaming) return json(res, chunk);
    sse(res, [[null, chunk]]);
  },
};

function dialectOf(pathname) {
  if (pathname.endsWith('/messages')) return anthropic;
  if (pathname.endsWith('/chat/completions')) return openaiChat;
  if (pathname.endsWith('/responses')) return openaiResponses;
  if (/:(stream)?generateContent$/i.test(pathname)) return gemini;
  return null;
}

// A host's request for something other than a model turn: answered plainly.
function answerAside(res, pathname) {
  if (pathname.endsWith('/count_tokens')) return json(res, {input_tokens: 10});
  if (pathname.endsWith(':countTokens')) return json(res, {totalTokens: 10});
  if (pathname.endsWith('/models')) {
    return json(res, {object: 'list', data: [{id: 'fake-model', object: 'model', owned_by: 'fake'}],
      models: []});
  }
  return json(res, {error: {message: `fake model: nothing at ${pathname}`}}, 404);
}

export async function startFakeModel() {
  const state = {script: null, finish: null, requests: [], calls: 0};
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const url = new URL(req.url, 'http://127.0.0.1');
      const raw = bodyText(Buffer.concat(chunks), req.headers['content-encoding']);
      let body = {};
      try {
        body = raw ? JSON.parse(raw) : {};
      } catch {
        body = {};
      }
      state.requests.push({at: new Date().toISOString(), method: req.method, path: url.pathname, raw});
      const dialect = req.method === 'POST' ? dialectOf(url.pathname) : null;
      if (!dialect) return answerAside(res, url.pathname);
      const tools = dialect.toolNames(body);
      const results = dialect.toolResults(body);
      const hasResult = results > 0;
      // A script that is a list of calls gives them out in turn, one to each
      // request that wants a call (the last one thereafter): the call that
      // starts a sub-agent, then the sub-agent's own call. A sequence gives
      // the call that follows the results the request carries.
      const sequence = state.script?.sequence;
      const script = sequence ? sequence[results]
        : Array.isArray(state.script)
          ? state.script[Math.min(state.calls, state.script.length - 1)] : state.script;
      const wantsCall = script && tools.length > 0 && (sequence !== undefined || !hasResult);
      const lastResult = sequence ? results >= sequence.length : hasResult;
      const wantsFinish = state.finish && lastResult && tools.includes(state.finish.name);
      if (wantsCall) state.calls += 1;
      const streaming = url.pathname.endsWith(':streamGenerateContent');
      const answer = wantsCall ? script : wantsFinish ? state.finish : null;
      dialect.reply(res, body, answer, streaming);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  return {
    port,
    baseUrl: `http://127.0.0.1:${port}`,
    // Starts a case: the tool call to make ({name, args}, a list given out
    // in turn, or {sequence: [call, ...]} made one per turn, see above) and
    // the host's finishing call, if it has one; forgets earlier requests.
    reset(script, finish = null) {
      state.script = script;
      state.finish = finish;
      state.requests = [];
      state.calls = 0;
    },
    // How many times this case's tool call was handed to the host.
    callsMade: () => state.calls,
    requests: () => state.requests,
    // Everything the host sent to the model in this case, as text: a tool's
    // result (and so a hook's deny reason) comes back to the model in it.
    sentBack: () => state.requests.map((r) => r.raw).join('\n'),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
