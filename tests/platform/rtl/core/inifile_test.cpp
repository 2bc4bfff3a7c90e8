/*
 * Checks how MemIniFile parses, reads, edits and saves INI text. The in-memory tests pass text
 * through setText and look at the typed reads. The disk tests write a file, open it by path,
 * change it, call updateFile and then compare the bytes on the disk. Section and key names are
 * matched without regard to case, while values are compared exactly.
 */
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

// The value is compared as text, not as a number, so "01" stays off although it is the same
// integer as "1". Blanks around the key and at the end of the line are dropped, which lets "
// postgres =1  " pass, but a blank right after the equals sign stays in the value.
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
  // A line splits at its first equals sign, so "Key=a=b " gives the key Key and the value "a=b".
  // The first of two equal keys wins, which hides "second". A header without its closing bracket
  // opens no section and also ends the one before it: Lost is dropped instead of landing in Db.
  // The later [db] continues Db under its first spelling.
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
  // $1F is hexadecimal, 1 * 16 + 15 = 31. The float has a comma as its decimal mark, and the date
  // is day first, so 05.03.2024 is 5 March. A value that does not convert gives the caller's
  // default, as Bad does with 7 and 1.5.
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
// Overrides the virtual readString to note each key asked for and to strip an "o~:" prefix from
// the stored value. A typed read that took its value some other way would see the prefix and fail
// to convert.
class Unscrambling : public MemIniFile {
public:
  using MemIniFile::MemIniFile;
  // Mutable because readString is const and still has to add to it.
  mutable std::vector<std::string> seen;
  std::string readString(std::string_view section, std::string_view ident, std::string_view def) const override {
    seen.push_back(std::string(ident));
    std::string v = MemIniFile::readString(section, ident, def);
    // With start position 0, rfind can match only at the very beginning, so this is a prefix test.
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
  // D is not in the text; the call is made only so that its name shows up in seen.
  ini.readDateTime("S", "D", DateTime());
  // Exactly one entry per typed read, in call order: no read asks twice.
  EXPECT_EQ(ini.seen, (std::vector<std::string>{"I", "B", "F", "D"}));
}

TEST(MemIniFile, UpdateFileRoundTrip) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/pf-rtl-ini-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::string path = dir + "/DBParams.ini";
  writeAllBytes(path, std::string("[DB]\nPOSTGRES=0\n"));
  {
    // The name differs from DBParams.ini in case only. The existing file must be found and later
    // rewritten, since the check below reads it under its first spelling.
    MemIniFile ini(dir + "/dbparams.INI");
    ini.writeString("db", "postgres", "1");
    ini.writeInteger("POSTGRESQL", "Port", 5432);
    ini.writeBool("POSTGRESQL", "On", true);
    // Deleting from a section that does not exist changes nothing and raises nothing.
    ini.deleteKey("nothing", "x");
    ini.updateFile();
  }
  // The changed line keeps its own line break; what the program adds ends with the file's own, LF here.
  EXPECT_EQ(readFileString(path), "[DB]\nPOSTGRES=1\n\n[POSTGRESQL]\nPort=5432\nOn=1\n\n");
  MemIniFile again(path);
  EXPECT_EQ(again.readInteger("PostgreSQL", "PORT", 0), 5432);
  again.eraseSection("db");
  StringList sections;
  again.readSections(sections);
  EXPECT_EQ(sections.toVector(), std::vector<std::string>{"POSTGRESQL"});
  // A file that does not exist opens as an empty one.
  MemIniFile missing(dir + "/none.ini");
  EXPECT_FALSE(missing.sectionExists("DB"));
  removeTree(dir);
}

namespace {

// Each row would read back as something else if it were stored. A line break starts a new line, so
// "x\nPOSTGRES=1" would add a second key. A key starting with a bracket reads as a header, one
// starting with a semicolon as a comment, and "a=b" splits at its own equals sign. A blank key
// trims to nothing, and the last three rows are not valid UTF-8.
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
      {"DB", "Pass", "\xff\xfe\x80 abc"},
      {"DB", "Pa\xe9ss", "x"},
      {"D\xc8", "Pass", "x"},
  };
  for (const auto& c : refused) {
    pf::rtl::MemIniFile ini;
    ini.writeString("DB", "Keep", "1");
    EXPECT_THROW(ini.writeString(c.section, c.key, c.value), pf::rtl::EInvalidOperation) << c.key << "|" << c.value;
    pf::rtl::MemIniFile back;
    // Reading the text back after the exception shows that a refused write leaves nothing behind,
    // not even an empty section or a bare key.
    back.setText(ini.text());
    EXPECT_EQ(back.sectionNames(), std::vector<std::string>{"DB"});
    EXPECT_EQ(back.sectionKeys("DB"), std::vector<std::string>{"Keep"});
  }
  pf::rtl::MemIniFile ini;
  // The same characters are allowed in a value, because only the first equals sign and the start
  // of the line matter to the parser.
  ini.writeString("DB", "Pass", "a=b;[c]");
  pf::rtl::MemIniFile back;
  back.setText(ini.text());
  EXPECT_EQ(back.readString("DB", "Pass", ""), "a=b;[c]");
}

}  // namespace

namespace {

// A file of the program's own, written by one writeString and read back from the disk.
struct IniFileOnDisk {
  IniFileOnDisk() {
    char tmpl[] = "/tmp/pf-rtl-ini-XXXXXX";
    dir = ::mkdtemp(tmpl);
    path = dir + "/x.ini";
  }
  // The tests declare this object before their MemIniFile, so the directory is removed after that
  // object is gone.
  ~IniFileOnDisk() { removeTree(dir); }
  std::string dir, path;
};

}  // namespace

// A write changes the line its key was read from and nothing else: not a repeat of the key, not the order of the
// blocks of a repeated section; a new key ends with the file's own line break.
TEST(MemIniFile, AWriteChangesTheLineItsKeyWasReadFromAndNoOther) {
  // S comes in two blocks, with k twice in the first and once in the second, while c is only in
  // the second. A write to k must hit k=1, the line a read takes, and a new key joins the end of
  // the first block. Where a blank line closes a section, the new key goes before it.
  const std::string repeated = "[S]\r\nk=1\r\nk=2\r\na=1\r\n[T]\r\nb=1\r\n[S]\r\nc=1\r\nk=9\r\n";
  struct Case {
    const char* name;
    std::string file;
    const char *section, *key, *value;
    std::string expected;
  } cases[] = {
      {"key of the second block", repeated, "S", "c", "2",
       "[S]\r\nk=1\r\nk=2\r\na=1\r\n[T]\r\nb=1\r\n[S]\r\nc=2\r\nk=9\r\n"},
      {"repeated key", repeated, "S", "k", "5",
       "[S]\r\nk=5\r\nk=2\r\na=1\r\n[T]\r\nb=1\r\n[S]\r\nc=1\r\nk=9\r\n"},
      {"new key of a repeated section", repeated, "s", "n", "7",
       "[S]\r\nk=1\r\nk=2\r\na=1\r\nn=7\r\n[T]\r\nb=1\r\n[S]\r\nc=1\r\nk=9\r\n"},
      {"new key in an LF file", "[S]\na=1\n\n[T]\nb=1\n", "S", "n", "7", "[S]\na=1\nn=7\n\n[T]\nb=1\n"},
      {"new section in an LF file", "[S]\na=1\n", "U", "n", "7", "[S]\na=1\n\n[U]\nn=7\n\n"},
      {"LF file without a last break", "[S]\na=1", "S", "n", "7", "[S]\na=1\nn=7\n"},
      {"CR file", "[S]\ra=1\r", "S", "n", "7", "[S]\ra=1\rn=7\r"},
  };
  for (const Case& c : cases) {
    IniFileOnDisk f;
    writeAllBytes(f.path, c.file);
    MemIniFile ini(f.path);
    ini.writeString(c.section, c.key, c.value);
    ini.updateFile();
    EXPECT_EQ(readFileString(f.path), c.expected) << c.name;
    // A new object reads the file again, so the value comes from the disk and not from the memory
    // of ini.
    EXPECT_EQ(MemIniFile(f.path).readString(c.section, c.key, ""), c.value) << c.name;
  }
  // A deleted key goes with its repeats: none of them may read back in its place.
  IniFileOnDisk f;
  writeAllBytes(f.path, repeated);
  MemIniFile ini(f.path);
  ini.deleteKey("S", "k");
  ini.updateFile();
  // k=1, k=2 and k=9 are gone from both blocks; had k=9 stayed, it would now be the value read.
  EXPECT_EQ(readFileString(f.path), "[S]\r\na=1\r\n[T]\r\nb=1\r\n[S]\r\nc=1\r\n");
  EXPECT_FALSE(MemIniFile(f.path).valueExists("S", "k"));
}

// A value that is not UTF-8 is refused in a UTF-8 file holding other letters: the file stays byte for byte and
// its letters read as before.
TEST(MemIniFile, AValueThatIsNotUtf8LeavesAUtf8FileAsItWas) {
  IniFileOnDisk f;
  const std::string file = "[S]\r\noras=Bra\xC8\x99ov\r\nx=1\r\n";
  writeAllBytes(f.path, file);
  MemIniFile ini(f.path);
  EXPECT_THROW(ini.writeString("S", "x", "\xff\xfe\x80 abc"), EInvalidOperation);
  // Saving after the refused write must not recode the file, whose C8 99 is the UTF-8 form of ș.
  ini.updateFile();
  EXPECT_EQ(readFileString(f.path), file);
  EXPECT_EQ(MemIniFile(f.path).readString("S", "oras", ""), "Bra\xC8\x99ov");
}
