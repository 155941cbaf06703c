// SPDX-License-Identifier: Apache-2.0
// The call of a refusal case that writes a file with the host's own file
// tool: `what` it does (for the case's name), the tool's name and the member
// that takes the path (the content goes in `content`), the file, as
// target(ctx), and what the call would write there.
export function fileToolWrite({what, tool, pathMember = 'file_path', target, content}) {
  return {
    what, target, content,
    call: (ctx) => ({name: tool, args: {[pathMember]: target(ctx), content}}),
  };
}
