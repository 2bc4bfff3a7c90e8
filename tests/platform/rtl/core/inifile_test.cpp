#include "pf/rtl/inifile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/stringlist.h"

using namespace pf::rtl;

namespace {

MemIniFile fromText(const std::string& text) {
  MemIniFile ini;
  ini.setText(text);
  return ini;
}

}  // namespace

TEST(MemIniFile, OnlyAVerbatimOneSelectsPostgres) {
  struct Case {
    const char* line;
    bool postgres;
  } cases[] = {{"POSTGRES=1", true}, {"POSTGRES= 1", false}, {"POSTGRES=01", false},
               {"POSTGRES=true", false}, {"POSTGRES=", false}, {"  postgres =1  ", true}};
  for (const auto& c : cases) {
    MemIniFile ini = fromText(std::string("[DB]\r\n") + c.line + "\r\n");
    EXPECT_EQ(ini.readString("DB", "POSTGRES", "0") == "1", c.postgres) << c.line;
  }
}

TEST(MemIniFile, ParsingRules) {
  MemIniFile ini = fromText(
      "garbage before any section\n"
      "[ Db ]\n"
      "; comment\n"
      "Key=a=b \n"
      "key=second\n"
      "damaged line without equals\n"
      "=no key\n"
      "[broken\n"
      "Lost=1\n"
      "[db]\n"
      "Other=2\n");
  EXPECT_EQ(ini.readString("DB", "KEY", ""), "a=b");
  EXPECT_EQ(ini.readString("db", "other", ""), "2");
  EXPECT_EQ(ini.sectionNames(), std::vector<std::string>{"Db"});
  EXPECT_EQ(ini.sectionKeys("db"), (std::vector<std::string>{"Key", "Other"}));
  EXPECT_FALSE(ini.valueExists("broken", "Lost"));
}

TEST(MemIniFile, TypedReads) {
  MemIniFile ini = fromText("[S]\nI=42\nH=$1F\nB=True\nB1=1\nF=12,5\nBad=x\nD=05.03.2024\n");
  EXPECT_EQ(ini.readInteger("s", "i", 0), 42);
  EXPECT_EQ(ini.readInteger("s", "h", 0), 31);
  EXPECT_EQ(ini.readInteger("s", "bad", 7), 7);
  EXPECT_FALSE(ini.readBool("s", "b", false));  // "True" is not an integer: the default
  EXPECT_TRUE(ini.readBool("s", "b", true));
  EXPECT_TRUE(ini.readBool("s", "b1", false));
  EXPECT_DOUBLE_EQ(ini.readFloat("s", "f", 0), 12.5);
  EXPECT_DOUBLE_EQ(ini.readFloat("s", "bad", 1.5), 1.5);
  EXPECT_EQ(ini.readDate("s", "d", DateTime()), encodeDate(2024, 3, 5));
}

namespace {
class Unscrambling : public MemIniFile {
public:
  using MemIniFile::MemIniFile;
  mutable std::vector<std::string> seen;
  std::string readString(std::string_view section, std::string_view ident, std::string_view def) const override {
    seen.push_back(std::string(ident));
    std::string v = MemIniFile::readString(section, ident, def);
    return v.rfind("o~:", 0) == 0 ? v.substr(3) : v;
  }
};
}  // namespace

TEST(MemIniFile, EveryTypedReadGoesThroughReadString) {
  Unscrambling ini;
  ini.setText("[S]\nI=o~:12\nB=o~:1\nF=o~:2,5\n");
  EXPECT_EQ(ini.readInteger("S", "I", 0), 12);
  EXPECT_TRUE(ini.readBool("S", "B", false));
  EXPECT_DOUBLE_EQ(ini.readFloat("S", "F", 0), 2.5);
  ini.readDateTime("S", "D", DateTime());
  EXPECT_EQ(ini.seen, (std::vector<std::string>{"I", "B", "F", "D"}));
}

TEST(MemIniFile, UpdateFileRoundTrip) {
  char tmpl[] = "/tmp/pf-rtl-ini-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::string path = dir + "/DBParams.ini";
  writeAllBytes(path, std::string("[DB]\nPOSTGRES=0\n"));
  {
    MemIniFile ini(dir + "/dbparams.INI");
    ini.writeString("db", "postgres", "1");
    ini.writeInteger("POSTGRESQL", "Port", 5432);
    ini.writeBool("POSTGRESQL", "On", true);
    ini.deleteKey("nothing", "x");
    ini.updateFile();
  }
  // The changed line keeps its own line break; what the program adds is written with CR LF.
  EXPECT_EQ(readFileString(path), "[DB]\nPOSTGRES=1\n\r\n[POSTGRESQL]\r\nPort=5432\r\nOn=1\r\n\r\n");
  MemIniFile again(path);
  EXPECT_EQ(again.readInteger("PostgreSQL", "PORT", 0), 5432);
  again.eraseSection("db");
  StringList sections;
  again.readSections(sections);
  EXPECT_EQ(sections.toVector(), std::vector<std::string>{"POSTGRESQL"});
  MemIniFile missing(dir + "/none.ini");
  EXPECT_FALSE(missing.sectionExists("DB"));
  removeTree(dir);
}

namespace {

TEST(MemIniFile, WritesThatWouldNotReadBackAreRefused) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {"DB", "Pass", "x\r\n[ORACLE]\r\nOraDBName=evil"},
      {"DB", "Pass", "x\nPOSTGRES=1"},
      {"DB\n[X]", "Pass", "x"},
      {"DB", "Pa\rss", "x"},
      {"DB", "[X]", "x"},
      {"DB", ";comment", "x"},
      {"DB", "a=b", "x"},
      {"DB", "  ", "x"},
  };
  for (const auto& c : refused) {
    pf::rtl::MemIniFile ini;
    ini.writeString("DB", "Keep", "1");
    EXPECT_THROW(ini.writeString(c.section, c.key, c.value), pf::rtl::EInvalidOperation) << c.key << "|" << c.value;
    pf::rtl::MemIniFile back;
    back.setText(ini.text());
    EXPECT_EQ(back.sectionNames(), std::vector<std::string>{"DB"});
    EXPECT_EQ(back.sectionKeys("DB"), std::vector<std::string>{"Keep"});
  }
  pf::rtl::MemIniFile ini;
  ini.writeString("DB", "Pass", "a=b;[c]");
  pf::rtl::MemIniFile back;
  back.setText(ini.text());
  EXPECT_EQ(back.readString("DB", "Pass", ""), "a=b;[c]");
}

}  // namespace
