// SPDX-License-Identifier: Apache-2.0
#include "setup/json_edit.h"

#include <array>

#include "setup/hook_command.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kHooksMember = "hooks";
constexpr std::string_view kVersionMember = "version";
constexpr int kFileVersion = 1;
constexpr std::string_view kMatcherMember = "matcher";
constexpr std::string_view kEveryTool = "*";
constexpr std::string_view kTypeMember = "type";
constexpr std::string_view kCommandType = "command";
constexpr std::string_view kWhiteSpace = " \t\r\n";
constexpr int kIndent = 2;

// Members of an entry that hold a command line (Copilot names it per shell).
constexpr std::array<std::string_view, 3> kCommandMembers = {"command", "bash", "powershell"};

// Where one of our command lines sits in the event list.
struct Place {
  std::size_t entry;                // index in the event list
  std::optional<std::size_t> hook;  // index in the group's "hooks", nested layout only
  std::string member;               // the member that holds the command line
};

// The member of `object` that holds a command line naming our hook, if any.
std::optional<std::string> OurCommandMember(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  for (const std::string_view member : kCommandMembers) {
    const auto found = object.find(member);
    if (found != object.end() && found->is_string() &&
        NamesOurHook(found->get_ref<const std::string&>())) {
      return std::string(member);
    }
  }
  return std::nullopt;
}

std::vector<Place> FindPlaces(const Json& events, const HostSpec& host) {
  std::vector<Place> places;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Json& entry = events[i];
    if (host.layout != Layout::kNested) {
      if (const auto member = OurCommandMember(entry)) places.push_back({i, std::nullopt, *member});
      continue;
    }
    if (!entry.is_object()) continue;
    const auto hooks = entry.find(kHooksMember);
    if (hooks == entry.end() || !hooks->is_array()) continue;
    for (std::size_t j = 0; j < hooks->size(); ++j) {
      if (const auto member = OurCommandMember((*hooks)[j])) places.push_back({i, j, *member});
    }
  }
  return places;
}

std::string Quoted(std::string_view name) {
  std::string quoted = "\"";
  quoted += name;
  quoted += '"';
  return quoted;
}

// The object that maps event names to lists: the top level or its "hooks".
// Null with `problem` set when a type is wrong, null without it when absent
// and not to be created.
Json* EventsMap(Json& document, const HostSpec& host, bool create, std::string& problem) {
  if (!document.is_object()) {
    problem = "the top level is not a JSON object";
    return nullptr;
  }
  if (!host.events_under_hooks) return &document;
  if (!document.contains(kHooksMember)) {
    if (!create) return nullptr;
    if (host.versioned && !document.contains(kVersionMember)) {
      document[kVersionMember] = kFileVersion;
    }
    document[kHooksMember] = Json::object();
  }
  Json& hooks = document[kHooksMember];
  if (!hooks.is_object()) {
    problem = Quoted(kHooksMember) + " is not an object";
    return nullptr;
  }
  return &hooks;
}

Json* EventList(Json& document, const HostSpec& host, bool create, std::string& problem) {
  Json* events = EventsMap(document, host, create, problem);
  if (events == nullptr) return nullptr;
  if (!events->contains(host.event)) {
    if (!create) return nullptr;
    (*events)[host.event] = Json::array();
  }
  Json& list = (*events)[host.event];
  if (!list.is_array()) {
    problem = Quoted(host.event) + " is not a list";
    return nullptr;
  }
  return &list;
}

Json NewCommand(const HostSpec& host, std::string_view command) {
  Json hook = Json::object();
  if (host.typed) hook[kTypeMember] = kCommandType;
  hook[host.command_member] = command;
  if (!host.timeout_member.empty()) hook[host.timeout_member] = host.timeout;
  return hook;
}

Json NewEntry(const HostSpec& host, std::string_view command) {
  if (host.layout != Layout::kNested) return NewCommand(host, command);
  Json group = Json::object();
  group[kMatcherMember] = kEveryTool;
  group[kHooksMember] = Json::array({NewCommand(host, command)});
  return group;
}

// Erases the places, last first so that earlier indices stay right; a group
// whose hooks become empty goes too.
void ErasePlaces(Json& events, const std::vector<Place>& places) {
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    if (!place->hook) {
      events.erase(place->entry);
      continue;
    }
    Json& hooks = events[place->entry][kHooksMember];
    hooks.erase(*place->hook);
    if (hooks.empty()) events.erase(place->entry);
  }
}

}  // namespace

ParsedSettings ParseSettings(std::string_view text) {
  ParsedSettings result;
  if (text.find_first_not_of(kWhiteSpace) == std::string_view::npos) {
    result.document = Json::object();
    return result;
  }
  Json document = Json::parse(text, nullptr, false);
  if (!document.is_discarded()) {
    result.document = std::move(document);
    return result;
  }
  const bool with_comments = !Json::parse(text, nullptr, false, true).is_discarded();
  result.problem =
      with_comments ? "holds comments, which this tool cannot keep" : "is not valid JSON";
  return result;
}

std::string SerializeSettings(const Json& document) { return document.dump(kIndent) + "\n"; }

EditResult InstallEntry(Json& document, const HostSpec& host, std::string_view command) {
  EditResult result;
  Json* events = EventList(document, host, true, result.problem);
  if (events == nullptr) return result;
  std::vector<Place> places = FindPlaces(*events, host);
  result.found = places.size();
  if (places.empty()) {
    events->push_back(NewEntry(host, command));
    return result;
  }
  const Place first = places.front();
  Json& entry =
      first.hook ? (*events)[first.entry][kHooksMember][*first.hook] : (*events)[first.entry];
  entry[first.member] = command;
  places.erase(places.begin());
  ErasePlaces(*events, places);
  return result;
}

EditResult RemoveEntries(Json& document, const HostSpec& host) {
  EditResult result;
  Json* events = EventList(document, host, false, result.problem);
  if (events == nullptr) return result;
  const std::vector<Place> places = FindPlaces(*events, host);
  result.found = places.size();
  if (places.empty()) return result;
  ErasePlaces(*events, places);
  if (events->empty()) {
    std::string ignored;
    EventsMap(document, host, false, ignored)->erase(host.event);
  }
  return result;
}

std::vector<std::string> FindOurCommands(const Json& document, const HostSpec& host,
                                         std::string& problem) {
  std::vector<std::string> commands;
  Json copy = document;  // the lookup takes a mutable document
  Json* events = EventList(copy, host, false, problem);
  if (events == nullptr) return commands;
  for (const Place& place : FindPlaces(*events, host)) {
    const Json& entry =
        place.hook ? (*events)[place.entry][kHooksMember][*place.hook] : (*events)[place.entry];
    commands.push_back(entry[place.member].get<std::string>());
  }
  return commands;
}

}  // namespace ostrel::setup
