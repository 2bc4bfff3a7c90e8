#pragma once
// Files embedded in the program as a name -> bytes table (CMake: pf_add_resources(<target> DIR <dir> [PREFIX p])).
// Names are relative paths with '/' separators; lookups ignore case and accept '\'.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf::rtl {

struct ResourceEntry {
  const char* name;
  const std::uint8_t* data;
  std::size_t size;
};

class Resources {
public:
  // The bytes of a resource, or nullopt. The span stays valid for the whole run.
  static std::optional<std::span<const std::uint8_t>> find(std::string_view name);
  static bool exists(std::string_view name) { return find(name).has_value(); }
  // Resource as text (UTF-8 after the text-file reading rule); nullopt when absent.
  static std::optional<std::string> text(std::string_view name);
  // Sorted names, optionally only those under a folder prefix ("login/").
  static std::vector<std::string> names(std::string_view prefix = {});
  // Number of registered resources.
  static std::size_t count();
  // Called by the generated tables at start-up; later entries with the same name replace earlier ones.
  static void registerTable(const ResourceEntry* entries, std::size_t count);
  // Adds one resource whose bytes the caller keeps alive (tests, generated data).
  static void add(std::string_view name, std::span<const std::uint8_t> data);
};

}  // namespace pf::rtl
