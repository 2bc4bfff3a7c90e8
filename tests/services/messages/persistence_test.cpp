#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "services/KalvPersistent.h"
#include "temp_program_folder.h"

namespace {

class Persistence : public ::testing::Test {
protected:
  TempProgramFolder dir;
  void TearDown() override { TKalvPersistenceConfig::Reset(); }
  std::string read(const std::string& key, const std::string& prop) {
    std::string v = "unchanged";
    TKalvPersistenceConfig::GetReader()->ReadProperty(key, prop, v);
    return v;
  }
  void write(const std::string& key, const std::string& prop, const std::string& value) {
    IKalvWriter* w = TKalvPersistenceConfig::GetWriter();
    w->WriteProperty(key, prop, value);
    w->Flush();
    TKalvPersistenceConfig::ReleaseWriter();
  }
};

TEST_F(Persistence, KeyAndPropertyFoundInAnyCase) {
  TKalvPersistenceConfig::SetPersistencePath(dir.file("layout"));
  write("Form@Clienti", "Width", "640");
  TKalvPersistenceConfig::ReleaseReader();
  EXPECT_EQ(read("FORM@CLIENTI", "width"), "640");
  EXPECT_EQ(read("form@clienti", "WIDTH"), "640");
  EXPECT_EQ(read("form@clienti", "Height"), "");
}

TEST_F(Persistence, EmptyValueDeletesAndAddsNothing) {
  TKalvPersistenceConfig::SetPersistencePath(dir.file("layout"));
  write("K", "A", "1");
  write("K", "A", "");
  write("K", "B", "");
  EXPECT_EQ(read("K", "A"), "");
  EXPECT_EQ(read("K", "B"), "");
  write("K", "A", "2");
  write("K", "A", "3");  // replaced, not added
  TKalvPersistenceConfig::ReleaseReader();
  EXPECT_EQ(read("K", "A"), "3");
}

TEST_F(Persistence, MissingFileReadsEmptyWriterCreatesItAtFlush) {
  const std::string path = dir.file("sub-none");
  TKalvPersistenceConfig::SetPersistencePath(path);
  EXPECT_EQ(read("K", "P"), "");
  IKalvWriter* w = TKalvPersistenceConfig::GetWriter();
  w->WriteProperty("K", "P", "v");
  EXPECT_FALSE(pf::rtl::fileExists(path));
  w->Flush();
  EXPECT_TRUE(pf::rtl::fileExists(path));
}

TEST_F(Persistence, SamePathKeepsReaderAnotherPathReloads) {
  TKalvPersistenceConfig::SetPersistencePath(dir.file("a"));
  write("K", "P", "in-a");
  TKalvPersistenceConfig::SetPersistencePath(dir.file("b"));
  write("K", "P", "in-b");
  TKalvPersistenceConfig::SetPersistencePath(dir.file("a"));
  IKalvReader* r = TKalvPersistenceConfig::GetReader();
  EXPECT_EQ(read("K", "P"), "in-a");
  pf::rtl::deleteFile(dir.file("a"));
  TKalvPersistenceConfig::SetPersistencePath(dir.file("a"));
  EXPECT_EQ(TKalvPersistenceConfig::GetReader(), r);
  EXPECT_EQ(read("K", "P"), "in-a");  // loaded data kept
  TKalvPersistenceConfig::SetPersistencePath(dir.file("b"));
  EXPECT_EQ(read("K", "P"), "in-b");
}

TEST_F(Persistence, DamagedFileIsDeletedAndReadsEmpty) {
  dir.write("damaged", "this is no table");
  TKalvPersistenceConfig::SetPersistencePath(dir.file("damaged"));
  EXPECT_EQ(read("K", "P"), "");
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("damaged")));
  dir.write("damaged2", "junk");
  TKalvPersistenceConfig::SetPersistencePath(dir.file("damaged2"));
  TKalvPersistenceConfig::GetWriter();
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("damaged2")));
}

TEST_F(Persistence, LongValuesAreCutToTheFieldSizes) {
  TKalvPersistenceConfig::SetPersistencePath(dir.file("long"));
  const std::string key(300, 'k');
  write(key, "P", std::string(400, 'v'));
  write(key, "P", std::string(260, 'w'));  // the same (cut) pair, replaced
  EXPECT_EQ(read(key, "P"), std::string(250, 'w'));
}

struct NotFileBased : IKalvReader {};

TEST_F(Persistence, ClassThatIsNotFileBasedIsRefused) {
  TKalvPersistenceConfig::SetReaderClass(KalvReaderClass<NotFileBased>);
  try {
    TKalvPersistenceConfig::GetReader();
    FAIL();
  } catch (const pf::rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Unknown persistence class!");
  }
}

TEST_F(Persistence, NonNumericLayoutValueIsIgnored) {
  TKalvPersistenceConfig::SetPersistencePath(dir.file("ints"));
  write("K", "W", "abc");
  write("K", "H", "420");
  TKalvPersistenceConfig::ReleaseReader();
  int w = 5, h = 5;
  EXPECT_FALSE(ReadLayoutInt(*TKalvPersistenceConfig::GetReader(), "K", "W", w));
  EXPECT_TRUE(ReadLayoutInt(*TKalvPersistenceConfig::GetReader(), "K", "H", h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 420);
}

}  // namespace
