/*
 * Builds the texts of database errors from message patterns and throws them as EDatabaseError,
 * with an optional component name in front.
 */
#include "pf/db/errors.h"

namespace pf::db {

// Fills each %s in order: a %s without an argument left vanishes, spare arguments are ignored, and
// any other % is copied as it stands.
std::string fmtMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      if (arg != args.end()) out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string databaseErrorText(std::string_view message, std::string_view componentName) {
  if (componentName.empty()) return std::string(message);
  std::string s(componentName);
  s += ": ";
  s += message;
  return s;
}

void databaseError(std::string_view message, std::string_view componentName) {
  throw EDatabaseError(databaseErrorText(message, componentName));
}

std::string bookmarkNotFoundText(std::string_view dataSetName) {
  return fmtMessage(msg::BookmarkNotFound, {dataSetName});
}

}  // namespace pf::db
