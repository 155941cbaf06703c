// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_PROTECTED_FILES_H_
#define OSTREL_TAMPER_PROTECTED_FILES_H_

#include <string>
#include <string_view>
#include <vector>

// The files the agent's protection depends on, known by their paths alone
// (the hook reads no file): each host's registration files, user, project
// and system, the plugin and script files that are ours alone, and the
// switch files of the switch table. What a change to one of them must hold
// to turn protection off.
namespace ostrel::tamper {

// A change to a file, as a tool call makes it.
struct FileChange {
  std::string_view path;
  // The text written: the whole file's for a write, the new text of an edit;
  // not known for a copy or move onto the path.
  std::string_view new_text = {};
  // The text an edit replaces; empty for a write.
  std::string_view old_text = {};
  bool new_text_known = true;
  // The whole file is written (or replaced): no old text is kept.
  bool whole = false;
  // The file is deleted, moved away or emptied.
  bool removed = false;
  // The unknown new text is a copy of another file (cp, mv, install), not a
  // command's output.
  bool copied = false;
};

// The last names of the protected files' paths ("settings.json", ".env",
// "qz-ostrel-hook.js"), each once, in the tables' own spelling (a file
// system may ignore their letter case): a text that holds none of them names
// no such file. Views of the host and switch tables, gathered once.
const std::vector<std::string_view>& ProtectedFileNames();

// Whether the path names a file the protection depends on.
bool IsProtectedPath(std::string_view path);

// Whether the change would turn protection off: a file of ours written or
// removed, a registration removed or its entry edited out, or content that
// turns a host's hooks off or names one of its bypass variables. A change
// to a file that is not protected never does.
bool TurnsProtectionOff(const FileChange& change);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_PROTECTED_FILES_H_
