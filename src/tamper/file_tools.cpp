// SPDX-License-Identifier: Apache-2.0
#include "tamper/file_tools.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tamper/patch_text.h"
#include "tamper/protected_files.h"
#include "text/ascii.h"

namespace ostrel::tamper {
namespace {

// The file tools of the hosts, by the names their events give them (letter
// case ignored): Claude Code's Write, Edit and MultiEdit; Gemini CLI's and
// Qwen Code's write_file, replace and edit; Droid's Create, Edit and
// ApplyPatch; OpenCode's, Kilo's and pi's write, edit, multiedit and patch;
// Copilot's create and edit; Codex's and Cline's apply_patch; Cline's
// editor.
constexpr auto kFileTools = std::to_array<std::string_view>({
    "apply_patch",
    "applypatch",
    "create",
    "edit",
    "editor",
    "multiedit",
    "patch",
    "replace",
    "str_replace_editor",
    "write",
    "write_file",
});

// What a member of a file tool's input holds.
enum class Meaning : std::uint8_t {
  kPath,     // the file written
  kContent,  // the whole new content
  kOldText,  // the text an edit replaces
  kNewText,  // the text it puts in its place
  kPatch,    // a patch: the files it changes, the lines it takes out and adds
};

struct MemberMeaning {
  std::string_view name;
  Meaning meaning;
};

// The members' names as the hosts' tools spell them.
constexpr auto kMemberMeanings = std::to_array<MemberMeaning>({
    {"file_path", Meaning::kPath},     {"filePath", Meaning::kPath},
    {"path", Meaning::kPath},          {"absolute_path", Meaning::kPath},
    {"content", Meaning::kContent},    {"file_text", Meaning::kContent},
    {"old_string", Meaning::kOldText}, {"oldString", Meaning::kOldText},
    {"old_str", Meaning::kOldText},    {"old_text", Meaning::kOldText},
    {"oldText", Meaning::kOldText},    {"new_string", Meaning::kNewText},
    {"newString", Meaning::kNewText},  {"new_str", Meaning::kNewText},
    {"new_text", Meaning::kNewText},   {"newText", Meaning::kNewText},
    {"patch", Meaning::kPatch},        {"patchText", Meaning::kPatch},
    {"patch_text", Meaning::kPatch},   {"input", Meaning::kPatch},
    {"diff", Meaning::kPatch},
});

const MemberMeaning* FindMeaning(std::string_view name) {
  const auto* row = std::find_if(kMemberMeanings.begin(), kMemberMeanings.end(),
                                 [name](const MemberMeaning& m) { return m.name == name; });
  return row == kMemberMeanings.end() ? nullptr : row;
}

void AppendText(std::string& to, std::string_view text) {
  if (!to.empty()) to += '\n';
  to.append(text);
}

// The call's members by meaning. The texts are joined (a MultiEdit's
// edits) only once a path is known to be protected, so a call to any other
// file copies nothing.
struct FileToolInput {
  std::vector<std::string_view> paths;
  std::vector<std::string_view> contents;
  std::vector<std::string_view> old_texts;
  std::vector<std::string_view> new_texts;
  std::vector<std::string_view> patches;
};

// The list of FileToolInput that holds each Meaning's strings, in the
// order of the enumeration.
constexpr std::array<std::vector<std::string_view> FileToolInput::*, 5> kListOf = {
    &FileToolInput::paths, &FileToolInput::contents, &FileToolInput::old_texts,
    &FileToolInput::new_texts, &FileToolInput::patches};

FileToolInput ReadMembers(const ToolCall& call) {
  FileToolInput input;
  for (const InputMember& member : call.members) {
    if (member.name >= call.strings.size() || member.value >= call.strings.size()) continue;
    const MemberMeaning* meaning = FindMeaning(call.strings[member.name]);
    if (meaning == nullptr) continue;
    (input.*kListOf[static_cast<std::size_t>(meaning->meaning)])
        .push_back(call.strings[member.value]);
  }
  return input;
}

// A patch's file whose lines are read: a protected one, or the file of a
// search-and-replace block, which the tool's path member names.
bool ReadsLines(std::string_view path) { return path.empty() || IsProtectedPath(path); }

// A write or edit of the tool's path, with the search-and-replace blocks of
// its patch members as further edits of that file.
bool WriteOrEditTurnsOff(std::string_view path, const FileToolInput& input) {
  if (!IsProtectedPath(path)) return false;
  std::string new_text;
  std::string old_text;
  for (const std::string_view text : input.contents) AppendText(new_text, text);
  for (const std::string_view text : input.new_texts) AppendText(new_text, text);
  for (const std::string_view text : input.old_texts) AppendText(old_text, text);
  for (const std::string_view patch : input.patches) {
    for (const PatchedFile& file : ReadPatch(patch, ReadsLines)) {
      if (!file.path.empty()) continue;
      AppendText(new_text, file.added);
      AppendText(old_text, file.removed);
    }
  }
  // A tool given new text and no old text writes the whole file (Cline's
  // editor creates a file so).
  const bool whole = old_text.empty() && !new_text.empty();
  return TurnsProtectionOff(
      {.path = path, .new_text = new_text, .old_text = old_text, .whole = whole});
}

// The files a patch names itself.
bool PatchTurnsOff(std::string_view patch) {
  const std::vector<PatchedFile> files = ReadPatch(patch, ReadsLines);
  return std::any_of(files.begin(), files.end(), [](const PatchedFile& file) {
    return !file.path.empty() && TurnsProtectionOff({.path = file.path,
                                                     .new_text = file.added,
                                                     .old_text = file.removed,
                                                     .new_text_known = file.content_known,
                                                     .whole = file.created,
                                                     .removed = file.deleted});
  });
}

}  // namespace

bool IsFileTool(std::string_view tool_name) {
  return std::any_of(kFileTools.begin(), kFileTools.end(), [tool_name](std::string_view name) {
    return ascii::EqualsIgnoringCase(name, tool_name);
  });
}

bool FileToolTurnsProtectionOff(const ToolCall& call) {
  if (!IsFileTool(call.tool_name)) return false;
  const FileToolInput input = ReadMembers(call);
  const bool by_path =
      std::any_of(input.paths.begin(), input.paths.end(),
                  [&](std::string_view path) { return WriteOrEditTurnsOff(path, input); });
  return by_path || std::any_of(input.patches.begin(), input.patches.end(), PatchTurnsOff);
}

}  // namespace ostrel::tamper
