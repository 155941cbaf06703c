// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_SYSTEM_LOCK_H_
#define OSTREL_SETUP_REGISTRATION_SYSTEM_LOCK_H_

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/switches.h"
#include "setup/registration/install_record.h"
#include "setup/registration/outcome.h"
#include "setup/registration/places.h"

// The locks that install --scope system writes in a host's system layer
// (switches.h), where the host lets them win over the users' switches: where
// each one goes, whether a text holds it, and the edits that write it and
// take out again exactly what install wrote.
namespace ostrel::setup {

// The host's locks; none for a host without any.
std::span<const SystemLock> LocksOf(const Host& host);

// The lock's setting by its keys: the objects of its dotted path and its
// member (a TOML lock: its table and key).
MemberPath LockSetting(const SystemLock& lock);

// The lock's name as reports write it: its setting's keys joined by dots.
std::string LockName(const SystemLock& lock);

// The file that holds the lock, given the host's system file as found: that
// file when the lock names the host's system file, else the lock's file
// beside it.
std::filesystem::path LockFile(const Host& host, const SystemLock& lock,
                               const std::filesystem::path& system_file);

// Whether `text` holds the lock: the setting has the lock's value, or (a
// list of variables) names every bypass variable of the host. A text that
// cannot be read soundly holds none.
bool LockHeld(const Host& host, const SystemLock& lock, std::string_view text);

// Whether the lock's file beside the host's system file holds it; a file
// that is not there or cannot be read holds none.
bool LockInFile(const Host& host, const SystemLock& lock, const std::filesystem::path& system_file);

// Whether the lock is set where `places` puts the host's system layer: its
// file holds it. No system layer, or a file that cannot be read soundly,
// holds no lock.
bool LockInPlace(const Host& host, const SystemLock& lock, const Places& places);

// Whether the lock wins over a switch of the given kind.
bool LockHoldsAgainst(const SystemLock& lock, LockHolds kind);

// What writing a lock into a text made of it, or why it cannot be written.
struct LockEdit {
  std::string problem = {};  // the text is left as it is when this is set
  std::string text = {};     // the new text
  bool changed = false;
  MadeLock made = {};                       // what was written, for the record
  std::vector<MemberPath> containers = {};  // a TOML file: the tables added
};

// Writes the lock into the text, keeping everything else in it: an
// administrator's items of a list stay, and a setting that already holds
// the lock's value is left as it is.
LockEdit AddLock(const Host& host, const SystemLock& lock, std::string_view text);

// Takes out of the text what install wrote for the lock (`made`): the value
// given back or the setting deleted, while it still holds the lock's value;
// the items it added to a list; and the objects, lists and tables of
// `containers` (what install made in the file) left empty by that.
LockEdit TakeOutLock(const Host& host, const SystemLock& lock, std::string_view text,
                     const MadeLock& made, const std::vector<MemberPath>& containers);

// Writes the lock into `file` (with dry_run, prints the change). What was
// written is added to `made` when it is given.
Outcome WriteLock(const Host& host, const SystemLock& lock, const std::filesystem::path& file,
                  const EditOptions& options, MadeInFile* made = nullptr);

// Takes out of `file` what the record says install wrote there for the
// lock; nothing without a record of it. A file that install made and that is
// left blank goes.
Outcome RemoveLock(const Host& host, const SystemLock& lock, const std::filesystem::path& file,
                   const EditOptions& options, const MadeInFile* made);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_SYSTEM_LOCK_H_
