#include "doc_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"

namespace {
std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}
}  // namespace

std::string PgConnInfoFromEnv() {
  auto Env = [](const char* Name, const char* Def) {
    const char* V = std::getenv(Name);
    return std::string(V && *V ? V : Def);
  };
  return "host=" + Env("PF_TEST_PG_HOST", "localhost") + " port=" + Env("PF_TEST_PG_PORT", "5432") + " user=" +
         Env("PF_TEST_PG_USER", "postgres") + " password=" + Env("PF_TEST_PG_PASSWORD", "") +
         " dbname=" + Env("PF_TEST_PG_DATABASE", "postgres");
}

std::unique_ptr<TKalvSQLConnection> ConnectPgSession(const std::string& Host, const std::string& Port,
                                                     const std::string& User, const std::string& Password,
                                                     const std::string& Database, const std::string& Schema,
                                                     const std::string& SearchPath) {
  g_PostgreSQL = true;
  auto C = std::make_unique<TKalvSQLConnection>();
  C->setParams({{"DriverID", "PG"},
                {"Database", Database},
                {"Server", Host},
                {"Port", Port},
                {"User_Name", User},
                {"Password", Password}});
  C->SetAdmin("");
  C->setConnected(true);
  C->SetSessionSetings();
  C->SetAdmin(Schema);
  if (!SearchPath.empty()) C->executeDirect("SET search_path TO " + SearchPath);
  return C;
}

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
