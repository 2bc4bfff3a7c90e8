/*
 * Keeps one process-wide map from resource names to byte spans. Names are folded by key() on the
 * way in and on lookup, so case, slash direction and leading slashes do not matter. The map stores
 * spans, not bytes, so registered data must outlive its entry.
 */
#include "pf/rtl/resources.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "pf/rtl/encoding.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

struct Table {
  std::mutex mutex;
  std::map<std::string, std::pair<std::string, std::span<const std::uint8_t>>> byKey;  // folded name -> (name, bytes)
};

Table& table() {
  static Table t;
  return t;
}

// For example, "\Forms\Main.pfm" and "forms/main.pfm" both become "FORMS/MAIN.PFM".
std::string key(std::string_view name) {
  std::string k = ansiUpperCase(name);
  std::replace(k.begin(), k.end(), '\\', '/');
  while (!k.empty() && k.front() == '/') k.erase(k.begin());
  return k;
}

}  // namespace

void Resources::registerTable(const ResourceEntry* entries, std::size_t count) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  for (std::size_t i = 0; i < count; ++i)
    t.byKey[key(entries[i].name)] = {entries[i].name, std::span<const std::uint8_t>(entries[i].data, entries[i].size)};
}

void Resources::add(std::string_view name, std::span<const std::uint8_t> data) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  // A name that folds to an existing key replaces that entry, so count() stays the same.
  t.byKey[key(name)] = {std::string(name), data};
}

std::optional<std::span<const std::uint8_t>> Resources::find(std::string_view name) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.byKey.find(key(name));
  if (it == t.byKey.end()) return std::nullopt;
  return it->second.second;
}

std::optional<std::string> Resources::text(std::string_view name) {
  // find() takes the lock itself; std::mutex is not recursive, so it must not be held here.
  auto bytes = find(name);
  if (!bytes) return std::nullopt;
  return decodeText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::size_t Resources::count() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  return t.byKey.size();
}

std::vector<std::string> Resources::names(std::string_view prefix) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  // An empty prefix matches every entry.
  std::string p = key(prefix);
  std::vector<std::string> r;
  for (const auto& [k, v] : t.byKey)
    if (k.starts_with(p)) r.push_back(v.first);
  return r;
}

}  // namespace pf::rtl
