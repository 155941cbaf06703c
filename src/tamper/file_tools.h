// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_FILE_TOOLS_H_
#define OSTREL_TAMPER_FILE_TOOLS_H_

#include <string_view>

#include "tool_call/tool_call.h"

// The hosts' file tools: the tools that write, edit or patch a file, known
// by their names, and their members read by what they mean (the path, the
// new content, the old text, a patch) whatever a host calls them.
namespace ostrel::tamper {

// Whether the tool is one of the hosts' file tools.
bool IsFileTool(std::string_view tool_name);

// Whether the file tool's call would turn protection off (see
// protected_files.h): false for a call to any other tool.
bool FileToolTurnsProtectionOff(const ToolCall& call);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_FILE_TOOLS_H_
