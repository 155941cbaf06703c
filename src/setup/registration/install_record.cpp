// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/install_record.h"

#include <algorithm>

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecordSuffix = ".json";
constexpr std::string_view kFiles = "files";
constexpr std::string_view kFolders = "folders";
constexpr std::string_view kPath = "path";
constexpr std::string_view kMadeFile = "created";
constexpr std::string_view kContainers = "containers";
constexpr std::string_view kTrue = "true";
constexpr std::string_view kLocks = "locks";
constexpr std::string_view kSetting = "setting";
constexpr std::string_view kWas = "was";
constexpr std::string_view kItems = "items";

std::string StringList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (const std::string& item : items) {
    if (text.size() > 1) text += ", ";
    text += QuoteJsonString(item);
  }
  return text + "]";
}

const JsonMember* Member(const std::vector<JsonMember>& members, std::string_view name) {
  const auto found = std::find_if(members.begin(), members.end(),
                                  [&](const JsonMember& member) { return member.name == name; });
  return found == members.end() ? nullptr : &*found;
}

std::string_view TextOf(std::string_view text, const JsonValue& value) {
  return text.substr(value.span.begin, value.span.end - value.span.begin);
}

// The strings of a list; none when it is not a list of strings.
std::optional<std::vector<std::string>> Strings(std::string_view text, const ScannedJson& scanned,
                                                const JsonValue& list) {
  if (list.kind != JsonKind::kArray) return std::nullopt;
  std::vector<std::string> strings;
  for (const JsonValue& element : ArrayElements(scanned, list)) {
    if (element.kind != JsonKind::kString) return std::nullopt;
    strings.push_back(DecodeJsonString(TextOf(text, element)));
  }
  return strings;
}

// A lock of the record; none when the value is not one.
std::optional<MadeLock> ReadLock(std::string_view text, const ScannedJson& scanned,
                                 const JsonValue& value) {
  if (value.kind != JsonKind::kObject) return std::nullopt;
  const std::vector<JsonMember> members = ObjectMembers(scanned, value);
  const JsonMember* setting = Member(members, kSetting);
  const JsonMember* was = Member(members, kWas);
  const JsonMember* items = Member(members, kItems);
  if (setting == nullptr || was == nullptr || items == nullptr) return std::nullopt;
  std::optional<std::vector<std::string>> keys = Strings(text, scanned, setting->value);
  std::optional<std::vector<std::string>> added = Strings(text, scanned, items->value);
  if (!keys || keys->empty() || !added) return std::nullopt;
  MadeLock lock{.setting = std::move(*keys), .was = std::nullopt, .items = std::move(*added)};
  if (was->value.kind == JsonKind::kString) {
    lock.was = DecodeJsonString(TextOf(text, was->value));
  } else if (TextOf(text, was->value) != "null") {
    return std::nullopt;
  }
  return lock;
}

std::string LockText(const MadeLock& lock) {
  std::string text = "{\"";
  text.append(kSetting).append("\": ").append(StringList(lock.setting));
  text.append(", \"").append(kWas).append("\": ");
  text.append(lock.was ? QuoteJsonString(*lock.was) : std::string("null"));
  text.append(", \"").append(kItems).append("\": ").append(StringList(lock.items));
  return text + "}";
}

std::optional<MadeInFile> ReadMade(std::string_view text, const ScannedJson& scanned,
                                   const JsonValue& value) {
  if (value.kind != JsonKind::kObject) return std::nullopt;
  const std::vector<JsonMember> members = ObjectMembers(scanned, value);
  const JsonMember* path = Member(members, kPath);
  const JsonMember* made_file = Member(members, kMadeFile);
  const JsonMember* containers = Member(members, kContainers);
  if (path == nullptr || path->value.kind != JsonKind::kString || made_file == nullptr ||
      containers == nullptr || containers->value.kind != JsonKind::kArray) {
    return std::nullopt;
  }
  MadeInFile made;
  made.path = DecodeJsonString(TextOf(text, path->value));
  made.file = TextOf(text, made_file->value) == kTrue;
  for (const JsonValue& element : ArrayElements(scanned, containers->value)) {
    std::optional<std::vector<std::string>> keys = Strings(text, scanned, element);
    if (!keys || keys->empty()) return std::nullopt;
    made.containers.push_back(std::move(*keys));
  }
  // A record of a version that wrote no locks has no list of them.
  if (const JsonMember* locks = Member(members, kLocks); locks != nullptr) {
    if (locks->value.kind != JsonKind::kArray) return std::nullopt;
    for (const JsonValue& element : ArrayElements(scanned, locks->value)) {
      std::optional<MadeLock> lock = ReadLock(text, scanned, element);
      if (!lock) return std::nullopt;
      made.locks.push_back(std::move(*lock));
    }
  }
  return made;
}

bool IsContainer(const JsonValue& value) {
  return value.kind == JsonKind::kObject || value.kind == JsonKind::kArray;
}

// The member paths below `object`, prefixed with `prefix`, whose values are
// containers.
void CollectContainers(const ScannedJson& scanned, const JsonValue& object,
                       const MemberPath& prefix, std::vector<MemberPath>& paths) {
  for (const JsonMember& member : ObjectMembers(scanned, object)) {
    if (!IsContainer(member.value)) continue;
    MemberPath path = prefix;
    path.push_back(member.name);
    paths.push_back(path);
    if (member.value.kind == JsonKind::kObject) {
      CollectContainers(scanned, member.value, path, paths);
    }
  }
}

std::vector<MemberPath> Containers(std::string_view text, JsonSyntax syntax) {
  const ScannedJson scanned = ScanJson(text, syntax);
  std::vector<MemberPath> paths;
  if (scanned.problem.empty() && scanned.root && scanned.root->kind == JsonKind::kObject) {
    CollectContainers(scanned, *scanned.root, {}, paths);
  }
  return paths;
}

}  // namespace

fs::path RecordFile(const Host& host, const fs::path& root) {
  return InTree(fs::path(kRecordFolder) / (std::string(host.id) + std::string(kRecordSuffix)),
                root);
}

std::string RecordText(const InstallRecord& record) {
  std::string text = "{\n  \"";
  text.append(kFiles).append("\": [");
  for (std::size_t i = 0; i < record.files.size(); ++i) {
    const MadeInFile& made = record.files[i];
    text += i == 0 ? "\n    {\"" : ",\n    {\"";
    text.append(kPath).append("\": ").append(QuoteJsonString(made.path.string()));
    text.append(", \"").append(kMadeFile).append("\": ").append(made.file ? kTrue : "false");
    text.append(", \"").append(kContainers).append("\": [");
    for (std::size_t c = 0; c < made.containers.size(); ++c) {
      if (c > 0) text += ", ";
      text += StringList(made.containers[c]);
    }
    text += "]";
    if (!made.locks.empty()) {
      text.append(", \"").append(kLocks).append("\": [");
      for (std::size_t l = 0; l < made.locks.size(); ++l) {
        if (l > 0) text += ", ";
        text += LockText(made.locks[l]);
      }
      text += "]";
    }
    text += "}";
  }
  text.append(record.files.empty() ? "],\n  \"" : "\n  ],\n  \"").append(kFolders).append("\": ");
  std::vector<std::string> folders;
  for (const fs::path& folder : record.folders) folders.push_back(folder.string());
  return text + StringList(folders) + "\n}\n";
}

std::optional<InstallRecord> ReadRecord(std::string_view text) {
  const ScannedJson scanned = ScanJson(text, {});
  if (!scanned.problem.empty() || !scanned.root || scanned.root->kind != JsonKind::kObject) {
    return std::nullopt;
  }
  const std::vector<JsonMember> members = ObjectMembers(scanned, *scanned.root);
  const JsonMember* files = Member(members, kFiles);
  const JsonMember* folders = Member(members, kFolders);
  if (files == nullptr || files->value.kind != JsonKind::kArray || folders == nullptr) {
    return std::nullopt;
  }
  InstallRecord record;
  for (const JsonValue& element : ArrayElements(scanned, files->value)) {
    std::optional<MadeInFile> made = ReadMade(text, scanned, element);
    if (!made) return std::nullopt;
    record.files.push_back(std::move(*made));
  }
  const std::optional<std::vector<std::string>> names = Strings(text, scanned, folders->value);
  if (!names) return std::nullopt;
  for (const std::string& name : *names) record.folders.emplace_back(name);
  return record;
}

const MadeInFile* MadeIn(const InstallRecord& record, const fs::path& file) {
  const auto found = std::find_if(record.files.begin(), record.files.end(),
                                  [&](const MadeInFile& made) { return made.path == file; });
  return found == record.files.end() ? nullptr : &*found;
}

const MadeLock* LockMadeIn(const MadeInFile& made, const MemberPath& setting) {
  const auto found = std::find_if(made.locks.begin(), made.locks.end(),
                                  [&](const MadeLock& lock) { return lock.setting == setting; });
  return found == made.locks.end() ? nullptr : &*found;
}

InstallRecord Merged(InstallRecord record, const InstallRecord& more) {
  for (const MadeInFile& made : more.files) {
    const auto found = std::find_if(record.files.begin(), record.files.end(),
                                    [&](const MadeInFile& kept) { return kept.path == made.path; });
    if (found == record.files.end()) {
      record.files.push_back(made);
      continue;
    }
    found->file = found->file || made.file;
    for (const MemberPath& path : made.containers) {
      if (!Holds(found->containers, path)) found->containers.push_back(path);
    }
    for (const MadeLock& lock : made.locks) {
      const auto kept = std::find_if(found->locks.begin(), found->locks.end(),
                                     [&](const MadeLock& k) { return k.setting == lock.setting; });
      if (kept == found->locks.end()) {
        found->locks.push_back(lock);
        continue;
      }
      for (const std::string& item : lock.items) {
        if (std::find(kept->items.begin(), kept->items.end(), item) == kept->items.end()) {
          kept->items.push_back(item);
        }
      }
    }
  }
  for (const fs::path& folder : more.folders) {
    if (std::find(record.folders.begin(), record.folders.end(), folder) == record.folders.end()) {
      record.folders.push_back(folder);
    }
  }
  return record;
}

std::vector<MemberPath> AddedContainers(std::string_view before, std::string_view after,
                                        JsonSyntax syntax) {
  const std::vector<MemberPath> had = Containers(before, syntax);
  std::vector<MemberPath> added;
  for (MemberPath& path : Containers(after, syntax)) {
    if (!Holds(had, path)) added.push_back(std::move(path));
  }
  return added;
}

bool Holds(const std::vector<MemberPath>& containers, const MemberPath& path) {
  return std::find(containers.begin(), containers.end(), path) != containers.end();
}

fs::path OnMachine(const fs::path& path, const fs::path& root) {
  if (root.empty()) return path;
  return fs::path("/") / path.lexically_relative(root);
}

fs::path InTree(const fs::path& path, const fs::path& root) {
  return root.empty() ? path : root / path.relative_path();
}

}  // namespace ostrel::setup
