// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_INSTALL_RECORD_H_
#define OSTREL_SETUP_REGISTRATION_INSTALL_RECORD_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/json/edit.h"

// What a system-scope install made that was not there before, kept in a
// record of root's so that remove takes out exactly that and nothing of the
// administrator's, even when it is empty (docs/deploy.md).
namespace ostrel::setup {

// What install wrote for one lock (switches.h) in a file: the setting,
// by its keys (a TOML lock's table, then its key); the value it held before
// when install replaced one (none when install added the setting); for a
// list, the items install added to it.
struct MadeLock {
  MemberPath setting = {};
  std::optional<std::string> was = {};
  std::vector<std::string> items = {};
};

// What install made in one file.
struct MadeInFile {
  std::filesystem::path path;               // as the machine sees it
  bool file = false;                        // the file itself
  std::vector<MemberPath> containers = {};  // objects and lists it added (a TOML file: tables)
  std::vector<MadeLock> locks = {};
};

struct InstallRecord {
  std::vector<MadeInFile> files;
  std::vector<std::filesystem::path> folders;  // as the machine sees them, outermost first
};

// The folder of records, as the machine sees it.
inline constexpr std::string_view kRecordFolder = "/var/lib/qz-ostrel-hook";

// The record, in that folder, of the folders made for it.
inline constexpr std::string_view kFoldersRecord = "folders.json";

// The host's record, under `root` when given.
std::filesystem::path RecordFile(const Host& host, const std::filesystem::path& root);

// The record's text, and the record a text holds (none when it is not one).
std::string RecordText(const InstallRecord& record);
std::optional<InstallRecord> ReadRecord(std::string_view text);

// What the record says install made in `file` (a path as the machine sees it).
const MadeInFile* MadeIn(const InstallRecord& record, const std::filesystem::path& file);

// What the record says install wrote for the lock at `setting` in `made`;
// nullptr when it wrote nothing there.
const MadeLock* LockMadeIn(const MadeInFile& made, const MemberPath& setting);

// The record with what `more` adds to it: what an earlier install made stays
// recorded when a later one finds it already there (a lock's earlier value
// too), and a lock's items are joined.
InstallRecord Merged(InstallRecord record, const InstallRecord& more);

// The objects and lists, reached through objects only, that `after` holds
// and `before` does not: the containers an edit added.
std::vector<MemberPath> AddedContainers(std::string_view before, std::string_view after,
                                        JsonSyntax syntax);

// Whether `containers` holds `path`.
bool Holds(const std::vector<MemberPath>& containers, const MemberPath& path);

// `path` as the machine sees it, for a path under `root` (or `path` when
// `root` is empty), and back.
std::filesystem::path OnMachine(const std::filesystem::path& path,
                                const std::filesystem::path& root);
std::filesystem::path InTree(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_INSTALL_RECORD_H_
