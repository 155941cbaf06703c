// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_PATCH_TEXT_H_
#define OSTREL_TAMPER_PATCH_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

// Reading the patches that file tools apply: the apply_patch format ("***
// Update File: path", "+" and "-" lines), unified diffs ("--- a/path", "+++
// b/path") and search-and-replace blocks, which name no file themselves.
namespace ostrel::tamper {

// One file a patch changes. A search-and-replace block's file has an
// empty path: the tool's path member names it.
struct PatchedFile {
  std::string path;
  std::string added;    // the lines the patch puts in, without their marks
  std::string removed;  // the lines it takes out
  bool created = false;
  bool content_known = true;  // false where a file is moved here
  bool deleted = false;       // deleted, or moved away
};

// The files of a patch, in order. Only for a file whose path `wanted`
// accepts are its lines copied: a patch to other files costs no copy.
std::vector<PatchedFile> ReadPatch(std::string_view patch, bool (*wanted)(std::string_view path));

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_PATCH_TEXT_H_
