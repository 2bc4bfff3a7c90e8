// The ini reader (the framework's ini file, which also unscrambles values) and its writer's refusal of line breaks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/KalvCtrl32Global.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TKalvIniFile ini;
  try {
    ini.setText(text);
    for (const std::string& section : ini.sectionNames())
      for (const std::string& key : ini.sectionKeys(section)) {
        (void)ini.readString(section, key, "");
        (void)ini.readInteger(section, key, 0);
        (void)ini.readFloat(section, key, 0);
      }
    (void)ini.text();
  } catch (const std::exception&) {
  }
  // Writing the bytes back as a key and a value must never plant a section or a key.
  try {
    TKalvIniFile out;
    out.writeString("S", text.substr(0, size / 2), text.substr(size / 2));
    TKalvIniFile back;
    back.setText(out.text());
    if (back.sectionNames().size() > 1) __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
