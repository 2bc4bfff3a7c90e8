// The parser agent's reading and the translator's walk in one process: any text the agent answers with a parse
// tree is walked into PostgreSQL text without a crash, a stall or an exhausted stack, however long its chains of
// operators or deep its nesting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ora2pg/OraToPGTools.h"
#include "oraparser.h"
#include "pf/rtl/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string answer = kvz::oraparser::answerFor(text, false);
  if (answer.rfind("ERROR", 0) == 0) return 0;
  TOracleToPostGre walk;
  walk.SkemaOraZederi = "ZEDERI";
  walk.SetXmlText(answer);
  try {
    walk.XmlToPostgres();
  } catch (const pf::rtl::Exception&) {
    // A platform error (a tree the XML reader refuses) is reported to the caller, which is sound.
  }
  return 0;
}
