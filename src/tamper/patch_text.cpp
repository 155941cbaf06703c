// SPDX-License-Identifier: Apache-2.0
#include "tamper/patch_text.h"

#include <array>
#include <cstdint>

namespace ostrel::tamper {
namespace {

// What a line that starts with a marker does.
enum class LineRole : std::uint8_t {
  kUpdate,         // names a file that is changed
  kAdd,            // names a file that is created
  kDelete,         // names a file that is deleted
  kMoveTo,         // names where the file before it is moved
  kOldFile,        // a unified diff's "---": the file before
  kNewFile,        // a unified diff's "+++": the file after
  kSearch,         // starts a search block's old text
  kReplaceMiddle,  // between the old and the new text
  kReplaceEnd,     // ends the new text
};

struct Marker {
  std::string_view text;
  LineRole role;
};

// Longer markers before the shorter ones they start with.
constexpr auto kMarkers = std::to_array<Marker>({
    {"*** Update File: ", LineRole::kUpdate},
    {"*** Add File: ", LineRole::kAdd},
    {"*** Delete File: ", LineRole::kDelete},
    {"*** Move to: ", LineRole::kMoveTo},
    {"<<<<<<< SEARCH", LineRole::kSearch},
    {"------- SEARCH", LineRole::kSearch},
    {"=======", LineRole::kReplaceMiddle},
    {">>>>>>> REPLACE", LineRole::kReplaceEnd},
    {"+++++++ REPLACE", LineRole::kReplaceEnd},
    {"--- ", LineRole::kOldFile},
    {"+++ ", LineRole::kNewFile},
});

// A unified diff's file as its "---" or "+++" line names it: "a/" or "b/"
// and a tab-separated date left out.
std::string_view DiffPath(std::string_view name) {
  name = name.substr(0, name.find('\t'));
  if (name.size() > 2 && (name.starts_with("a/") || name.starts_with("b/"))) name.remove_prefix(2);
  return name;
}

constexpr std::string_view kNoFile = "/dev/null";

class PatchReader {
 public:
  explicit PatchReader(bool (*wanted)(std::string_view)) : wanted_(wanted) {}

  void Line(std::string_view line) {
    const Marker* marker = FindMarker(line);
    if (marker != nullptr) {
      Marked(marker->role, line.substr(marker->text.size()));
      return;
    }
    if (!copying_ || line.empty()) return;
    if (block_ != Block::kNone) {
      Append(block_ == Block::kOld ? files_.back().removed : files_.back().added, line);
    } else if (line.front() == '+') {
      Append(files_.back().added, line.substr(1));
    } else if (line.front() == '-') {
      Append(files_.back().removed, line.substr(1));
    }
  }

  std::vector<PatchedFile> Take() { return std::move(files_); }

 private:
  enum class Block : std::uint8_t { kNone, kOld, kNew };

  static bool IsDiffHeader(LineRole role) {
    return role == LineRole::kOldFile || role == LineRole::kNewFile;
  }

  static bool StartsFileSection(LineRole role) {
    return role == LineRole::kUpdate || role == LineRole::kAdd || role == LineRole::kDelete ||
           role == LineRole::kMoveTo;
  }

  // The marker the line starts with. In an apply_patch file section or a
  // search block, a line that starts "--- " or "+++ " is a line taken out
  // or added ("-- x", "++ x"), not a unified diff's header: read as one, it
  // would end the file and let the lines after it escape.
  const Marker* FindMarker(std::string_view line) const {
    for (const Marker& marker : kMarkers) {
      if (!line.starts_with(marker.text)) continue;
      if (IsDiffHeader(marker.role) && (in_file_section_ || block_ != Block::kNone)) return nullptr;
      return &marker;
    }
    return nullptr;
  }

  void Marked(LineRole role, std::string_view name) {
    if (StartsFileSection(role)) in_file_section_ = true;
    switch (role) {
      case LineRole::kUpdate:
        Start(name);
        return;
      case LineRole::kAdd:
        Start(name).created = true;
        return;
      case LineRole::kDelete:
        Start(name).deleted = true;
        return;
      case LineRole::kMoveTo:
        if (!files_.empty()) files_.back().deleted = true;
        {
          PatchedFile& moved = Start(name);
          moved.created = true;
          moved.content_known = false;
        }
        return;
      case LineRole::kOldFile:
        pending_old_ = DiffPath(name);
        return;
      case LineRole::kNewFile: {
        const std::string_view path = DiffPath(name);
        if (path == kNoFile) {
          Start(pending_old_).deleted = true;
        } else {
          Start(path).created = pending_old_ == kNoFile;
        }
        return;
      }
      case LineRole::kSearch:
        if (files_.empty()) Start({});
        block_ = Block::kOld;
        return;
      case LineRole::kReplaceMiddle:
        if (block_ == Block::kOld) block_ = Block::kNew;
        return;
      case LineRole::kReplaceEnd:
        block_ = Block::kNone;
        return;
    }
  }

  PatchedFile& Start(std::string_view path) {
    files_.push_back({std::string(path), {}, {}});
    copying_ = wanted_(path);
    block_ = Block::kNone;
    return files_.back();
  }

  static void Append(std::string& to, std::string_view line) {
    to.append(line);
    to += '\n';
  }

  bool (*wanted_)(std::string_view);
  std::vector<PatchedFile> files_;
  std::string_view pending_old_;
  bool copying_ = false;
  Block block_ = Block::kNone;
  bool in_file_section_ = false;  // an apply_patch "*** ... File:" line was read
};

}  // namespace

std::vector<PatchedFile> ReadPatch(std::string_view patch, bool (*wanted)(std::string_view path)) {
  PatchReader reader(wanted);
  std::size_t start = 0;
  while (start < patch.size()) {
    std::size_t end = patch.find('\n', start);
    if (end == std::string_view::npos) end = patch.size();
    std::string_view line = patch.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    reader.Line(line);
    start = end + 1;
  }
  return reader.Take();
}

}  // namespace ostrel::tamper
