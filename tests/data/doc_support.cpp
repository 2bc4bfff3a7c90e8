#include "doc_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pf/rtl/strings.h"

namespace {
std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}
}  // namespace

std::string AdminObjectDdl(const std::string& Name) {
  const std::string X = ReadText(std::string(KVZ_SOURCE_DIR) + "/installer/archive/objects.xml");
  const std::size_t O = X.find("name=\"" + Name + "\"");
  if (O == std::string::npos) throw std::runtime_error("no object " + Name);
  const std::size_t B = X.find("<![CDATA[", O);
  const std::size_t E = X.find("]]>", B);
  return X.substr(B + 9, E - B - 9);
}

std::string DocPackageScript(const std::string& Schema) {
  const std::string S = ReadText(std::string(KVZ_SOURCE_DIR) + "/tests/data/fixtures/doc_package_pg.sql");
  return pf::rtl::stringReplace(S, "<owner>", Schema, pf::rtl::rfReplaceAll);
}
