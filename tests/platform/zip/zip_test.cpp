/*
 * Checks ZipWriter and ZipReader against each other on the real file system, with a new temporary
 * root folder for each fixture test. Archives lie in one folder below the root and are extracted
 * into a sibling of it, so a listing shows exactly what was written and where. A typical test
 * builds an archive, may alter its finished bytes, opens it with a reader and extracts by path or
 * through an open FolderHandle. Failures are judged both by the exception and by what is left on
 * disk.
 */
#include "pf/zip/zip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forged_zip.h"

namespace fs = std::filesystem;
using namespace pf::zip;

namespace {

// Binary mode keeps the line ends as they are. A file that cannot be opened gives an empty string,
// so a comparison fails instead of the helper throwing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream truncates an existing file and is closed at the end of the statement, so
// the bytes can be read back as soon as the function returns.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every regular file and folder below dir, relative to it.
std::vector<std::string> tree(const fs::path& dir) {
  std::vector<std::string> names;
  // A folder that does not exist lists as empty, so checks for an empty list hold whether or not
  // the folder was created.
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    names.push_back(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
  // The order of directory iteration is unspecified, so the names are sorted to compare with fixed
  // lists. Sorting goes by byte value: capitals, then the underscore, then small letters, then
  // non-ASCII names.
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that do not compress to nothing, larger than one extraction block.
std::string bigText() {
  std::string s;
  std::uint32_t x = 1;
  while (s.size() < 300'000) {
    // The sequence starts from a fixed value and wraps at 32 bits, so each call returns the same
    // text. Tests can therefore call the function again to get the expected content.
    x = x * 1103515245u + 12345u;
    s += "<row id=\"" + std::to_string(x % 100000) + "\"/>\n";
  }
  return s;
}

class ZipTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pf-zip-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a constant
    // string.
    root_ = ::mkdtemp(pattern.data());
    // Archives live in root/, extraction goes to root/out/ so that root/ shows anything that escaped.
    fs::create_directory(root_ / "in");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string archive(const std::string& name) const { return (root_ / "in" / name).string(); }
  fs::path out() const { return root_ / "out"; }

  // Builds six entries that differ in kind: a stored file, a folder, a large member, a name with a
  // backslash, one with inner dots and one with non-ASCII letters. Tests rely on this number and
  // order.
  std::string validArchive() {
    const std::string path = archive("Service.zip");
    ZipWriter w(path);
    w.add("___Info___.dat", "VERSIUNE:7\r\nTIP:S\r\n", ZipWriter::Method::Stored);
    w.addDirectory("Date/");
    w.add("Date/KV_SETARI.xml", bigText());
    // The reader lists this name with a forward slash. No entry exists for the Scripts folder, so
    // extraction has to create it.
    w.add("Scripts\\pkg.sql", "CREATE PACKAGE x;");
    w.add("a..b.txt", "dots inside a name are fine");
    w.add("Țară.txt", "non-ASCII name");
    w.close();
    return path;
  }

  // A stored member whose data is damaged after the central directory was written.
  std::string damagedArchive() {
    const std::string path = archive("Damaged.zip");
    ZipWriter w(path);
    w.add("first.txt", "first member is intact");
    // Stored data stands in the file byte for byte, which lets the search below find it.
    w.add("second.txt", std::string(1000, 'Q'), ZipWriter::Method::Stored);
    w.close();
    std::string bytes = readFile(path);
    // Looking for a run of 100 avoids a chance Q elsewhere in the file. The replacement keeps the
    // length, so the archive still opens and the damage shows only when the member is extracted.
    bytes[bytes.find(std::string(100, 'Q')) + 50] = 'X';
    writeFile(path, bytes);
    return path;
  }

  fs::path root_;
};

TEST_F(ZipTest, ExtractAllWritesStoredAndDeflatedMembersWithTheirFolders) {
  ZipReader reader;
  ASSERT_TRUE(reader.open(validArchive())) << reader.errorText();
  EXPECT_EQ(reader.entryNames(), (std::vector<std::string>{"___Info___.dat", "Date/", "Date/KV_SETARI.xml",
                                                            "Scripts/pkg.sql", "a..b.txt", "Țară.txt"}));
  const std::vector<std::string> written = reader.extractAll(out().string());

  // Six entries give five written files, because Date/ is only a folder.
  EXPECT_EQ(written.size(), 5u);
  EXPECT_EQ(tree(out()), (std::vector<std::string>{"Date/", "Date/KV_SETARI.xml", "Scripts/", "Scripts/pkg.sql",
                                                    "___Info___.dat", "a..b.txt", "Țară.txt"}));
  EXPECT_EQ(readFile(out() / "___Info___.dat"), "VERSIUNE:7\r\nTIP:S\r\n");
  EXPECT_EQ(readFile(out() / "Date/KV_SETARI.xml"), bigText());
  EXPECT_EQ(readFile(out() / "Scripts/pkg.sql"), "CREATE PACKAGE x;");
}

TEST_F(ZipTest, HasEntryMatchesExactlyThenIgnoringCaseWithEitherSeparator) {
  ZipReader reader;
  ASSERT_TRUE(reader.open(validArchive()));
  EXPECT_TRUE(reader.hasEntry("___Info___.dat"));
  EXPECT_TRUE(reader.hasEntry("___INFO___.DAT"));
  EXPECT_TRUE(reader.hasEntry("date\\kv_setari.XML"));
  EXPECT_TRUE(reader.hasEntry("Scripts/pkg.sql"));
  // Case is ignored for letters outside ASCII too.
  EXPECT_TRUE(reader.hasEntry("țARĂ.TXT"));
  EXPECT_FALSE(reader.hasEntry("objects.xml"));
  // The folder is listed as Date/, and the name without its slash does not match it.
  EXPECT_FALSE(reader.hasEntry("Date"));
}

TEST_F(ZipTest, ExtractOneMemberCreatesItsFolderAndReplacesAnOldFile) {
  ZipReader reader;
  ASSERT_TRUE(reader.open(validArchive()));
  fs::create_directories(out() / "Scripts");
  // The old content is longer than the new, so bytes left over from it would show up in the
  // comparison.
  writeFile(out() / "Scripts/pkg.sql", "old contents that are longer than the new ones");

  // The result carries the spelling stored in the archive, not the one asked for. The second call
  // shows that a slash at the end of the target folder is not doubled.
  EXPECT_EQ(reader.extract("SCRIPTS\\PKG.SQL", out().string()), (out() / "Scripts/pkg.sql").string());
  EXPECT_EQ(readFile(out() / "Scripts/pkg.sql"), "CREATE PACKAGE x;");
  EXPECT_EQ(reader.extract("date/kv_setari.xml", out().string() + "/"), (out() / "Date/KV_SETARI.xml").string());
  EXPECT_EQ(tree(out()), (std::vector<std::string>{"Date/", "Date/KV_SETARI.xml", "Scripts/", "Scripts/pkg.sql"}));
  EXPECT_THROW(reader.extract("objects.xml", out().string()), EZipError);
}

TEST_F(ZipTest, OpenAnswersFalseForAnythingButAnIntactArchive) {
  const std::string valid = validArchive();
  const std::string bytes = readFile(valid);
  writeFile(archive("text.zip"), "VERSIUNE:7\nthis is not an archive\n");
  writeFile(archive("empty.zip"), "");
  writeFile(archive("truncated.zip"), bytes.substr(0, bytes.size() / 2));
  // A zip archive finishes with an end record of at least 22 bytes, so dropping the last 10 leaves
  // that record incomplete.
  writeFile(archive("no-end.zip"), bytes.substr(0, bytes.size() - 10));

  // missing.zip was never written, and the empty name yields the path of the in folder itself, so
  // a missing file and a folder are tried as well.
  for (const std::string name : {"text.zip", "empty.zip", "truncated.zip", "no-end.zip", "missing.zip", ""}) {
    ZipReader reader;
    EXPECT_FALSE(reader.open(archive(name))) << name;
    EXPECT_FALSE(reader.isOpen());
    EXPECT_NE(reader.errorText(), "") << name;
    EXPECT_FALSE(isZipFile(archive(name))) << name;
    EXPECT_THROW(reader.extractAll(out().string()), EZipError);
  }
  EXPECT_TRUE(isZipFile(valid));
  EXPECT_FALSE(fs::exists(out()));
}

// An archive naming one member twice is refused naming that member, never in the words of a file on disk in the way.
TEST_F(ZipTest, AnArchiveNamingAMemberTwiceIsRefusedNamingIt) {
  const std::string twice = archive("Twice.zip");
  {
    ZipWriter w(twice);
    w.add("___Info___.dat", "VERSIUNE: 1,0\r\n");
    w.add("Date/a.xml", "<a/>");
    w.add("Date/b.xml", "<b/>");
    w.close();
  }
  // The writer is given two different names and the second is changed in the finished file. Both
  // have ten characters, so nothing else in the archive has to move.
  kvz::testing::ForgeMemberName(twice, "Date/b.xml", "Date/a.xml");
  ZipReader reader;
  EXPECT_FALSE(reader.open(twice));
  EXPECT_EQ(reader.errorText(), "Cannot open the zip archive \"" + twice + "\": it names the member \"Date/a.xml\" twice");
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(ZipTest, ADamagedMemberLeavesNothingBehind) {
  ZipReader reader;
  ASSERT_TRUE(reader.open(damagedArchive())) << reader.errorText();
  fs::create_directories(out());
  // This file stands where the intact first member would go, so it shows whether a failed run has
  // already replaced something.
  writeFile(out() / "first.txt", "kept");

  try {
    reader.extractAll(out().string());
    FAIL() << "a damaged member must not extract";
  } catch (const EZipUnsafeEntry&) {
    FAIL() << "damage is not an unsafe entry";
  } catch (const EZipError& e) {
    EXPECT_NE(std::string(e.what()).find("second.txt"), std::string::npos) << e.what();
  }
  // The first member is sound and comes before the damaged one, yet its old file must remain:
  // extractAll delivers either the whole archive or nothing.
  EXPECT_EQ(tree(out()), std::vector<std::string>{"first.txt"});
  EXPECT_EQ(readFile(out() / "first.txt"), "kept");
  EXPECT_THROW(reader.extract("second.txt", out().string()), EZipError);
  EXPECT_EQ(tree(out()), std::vector<std::string>{"first.txt"});
}

TEST_F(ZipTest, ANameUsedForAFileAndAFolderLeavesNothingBehind) {
  // The clash comes in three forms: the file before the folder it blocks, the folder before the
  // file, and an explicit folder entry followed by a file of the same name.
  const std::vector<std::vector<std::string>> layouts = {
      {"a", "a/b.txt"}, {"a/b.txt", "a"}, {"d/", "d/x.txt", "d"}};
  for (const auto& names : layouts) {
    const std::string path = archive("Clash.zip");
    {
      ZipWriter w(path);
      w.add("first.txt", "1");
      for (const auto& n : names) {
        if (n.back() == '/') w.addDirectory(n);
        else w.add(n, "x");
      }
      w.close();
    }
    ZipReader reader;
    // The names differ as strings, for example d/ and d, so the archive opens. The conflict counts
    // only when files and folders are to be made from them.
    ASSERT_TRUE(reader.open(path));
    EXPECT_THROW(reader.extractAll(out().string()), EZipUnsafeEntry) << names[0] << " " << names[1];
    EXPECT_EQ(tree(out()), std::vector<std::string>{}) << names[0] << " " << names[1];
  }
}

TEST_F(ZipTest, ALinkedTargetFolderIsNeverWrittenThrough) {
  const std::string path = validArchive();
  fs::create_directory(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", out());
  ZipReader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_THROW(reader.extractAll(out().string()), EZipUnsafeEntry);
  EXPECT_THROW(reader.extract("___Info___.dat", out().string()), EZipUnsafeEntry);
  EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
  // a link below the target folder is not followed either
  fs::remove(out());
  // The remove call above deletes the link and not the folder behind it. The target is now a real
  // folder, and only Date inside it is a link.
  fs::create_directories(out());
  fs::create_directory_symlink(root_ / "elsewhere", out() / "Date");
  EXPECT_THROW(reader.extractAll(out().string()), EZipUnsafeEntry);
  EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

TEST_F(ZipTest, NoMemberWritesMoreThanItsHeaderSaysNorTheArchiveMoreThanTheLimit) {
  const std::string forged = archive("Forged.zip");
  {
    ZipWriter w(forged);
    w.add("___Info___.dat", "VERSIUNE: 1,0\r\n");
    w.add("Date/bomb.xml", std::string(3u << 20, ' '));
    w.close();
  }
  // The header now claims 1000 bytes for data that unpacks to 3145728.
  kvz::testing::ForgeDeclaredSize(forged, "Date/bomb.xml", 1000);
  const std::string honest = validArchive();
  struct Case {
    std::string path;
    std::uint64_t limit;
  };
  // The forged archive must fail for its false size with either limit, as its stated sizes lie far
  // below 1 MiB. The honest archive is true to its headers but holds over 300000 bytes, so it
  // fails only because of the limit of 100000.
  for (const Case& c : {Case{forged, 0}, Case{forged, 1u << 20}, Case{honest, 100'000}}) {
    fs::create_directories(out());
    ZipReader reader;
    ASSERT_TRUE(reader.open(c.path)) << reader.errorText();
    const pf::os::FolderHandle folder = pf::os::FolderHandle::open(out().string(), false);
    try {
      reader.extractAllAt(folder, c.limit);
      ADD_FAILURE() << c.path << " " << c.limit << " extracted";
    } catch (const EZipLimit& e) {
      // Only the forged member is a lie about its size; the honest archive only passes the limit.
      EXPECT_EQ(dynamic_cast<const EZipSizeMismatch*>(&e) != nullptr, c.path == forged) << e.what();
    }
    // The info member precedes the forged one and is in order, but it must not remain either.
    EXPECT_EQ(tree(out()), std::vector<std::string>{}) << c.path << " " << c.limit;
    if (c.path == forged) {
      try {
        // This call is given no limit, so the size stated in the header is what has to stop the
        // member.
        reader.extractAt(folder, "Date/bomb.xml");
        ADD_FAILURE() << "the forged member was written";
      } catch (const EZipLimit& e) {
        EXPECT_NE(std::string(e.what()).find("more than the 1000 bytes its header states"), std::string::npos)
            << e.what();
        // The lie is told apart from a limit, naming the member and its claim.
        const auto* lie = dynamic_cast<const EZipSizeMismatch*>(&e);
        ASSERT_NE(lie, nullptr) << e.what();
        EXPECT_EQ(lie->member(), "Date/bomb.xml");
        EXPECT_EQ(lie->declaredSize(), 1000u);
      }
      EXPECT_EQ(tree(out()), std::vector<std::string>{});
    }
    fs::remove_all(out());
  }
  // Within its limit the honest archive extracts whole.
  fs::create_directories(out());
  ZipReader reader;
  ASSERT_TRUE(reader.open(honest));
  const pf::os::FolderHandle folder = pf::os::FolderHandle::open(out().string(), false);
  EXPECT_EQ(reader.extractAllAt(folder, 10u << 20).size(), 5u);
  EXPECT_EQ(readFile(out() / "Date" / "KV_SETARI.xml"), bigText());
}

TEST_F(ZipTest, AnOpenFolderIsWrittenEvenWhenItsPathBecomesALink) {
  const std::string path = validArchive();
  fs::create_directories(out());
  fs::create_directory(root_ / "elsewhere");
  writeFile(root_ / "elsewhere" / "keep.txt", "keep");
  // The handle must be opened while the path is still a real folder. Afterwards that folder is
  // renamed and a link to elsewhere takes its old path.
  const pf::os::FolderHandle folder = pf::os::FolderHandle::open(out().string(), false);
  fs::rename(out(), root_ / "moved");
  fs::create_directory_symlink(root_ / "elsewhere", out());
  ZipReader reader;
  ASSERT_TRUE(reader.open(path));
  // Writing goes through the handle and not the path, so the files land in moved and elsewhere
  // keeps just its own file.
  reader.extractAllAt(folder);
  EXPECT_EQ(readFile(root_ / "moved" / "Date" / "KV_SETARI.xml"), bigText());
  EXPECT_EQ(folder.child("Date", false).readFile("KV_SETARI.xml", 1u << 30), bigText());
  // Despite its name this call is no query: it deletes the content of the folder and leaves the
  // folder itself, which the next check needs.
  folder.empty();
  EXPECT_TRUE(fs::is_empty(root_ / "moved"));
  EXPECT_EQ(tree(root_ / "elsewhere"), std::vector<std::string>{"keep.txt"});
  EXPECT_FALSE(pf::os::FolderHandle::removeTree(out().string()));  // a link is never removed as a folder
  EXPECT_TRUE(fs::is_symlink(out()));
  EXPECT_THROW(pf::os::FolderHandle::open(out().string(), false), pf::rtl::EOSError);
}

TEST_F(ZipTest, EntriesTellSizes) {
  ZipReader reader;
  ASSERT_TRUE(reader.open(validArchive()));
  const auto entries = reader.entries();
  ASSERT_EQ(entries.size(), 6u);
  // Entries keep the order in which they were added, so index 2 is the large member.
  EXPECT_EQ(entries[2].name, "Date/KV_SETARI.xml");
  EXPECT_EQ(entries[2].size, bigText().size());
  EXPECT_LT(entries[2].compressedSize, entries[2].size);
  EXPECT_FALSE(entries[2].encrypted);
}

// One refused member: name goes into the archive as it stands, symlink chooses between a link and
// a plain file, and reason is a fragment the error message must contain.
struct UnsafeCase {
  const char* name;
  bool symlink;
  const char* reason;
};

class ZipUnsafeEntryTest : public ZipTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(ZipUnsafeEntryTest, IsRefusedBeforeAnythingIsWritten) {
  const UnsafeCase& c = GetParam();
  const std::string path = archive("Bad.zip");
  {
    ZipWriter w(path);
    // One harmless member stands before the bad one and one after it. Neither may reach the disk,
    // so the names have to be checked before the first write.
    w.add("good/first.txt", "written before the bad member in archive order");
    if (c.symlink)
      w.addSymlink(c.name, "/etc");
    else
      w.add(c.name, "escaped");
    w.add("last.txt", "after");
    w.close();
  }
  ZipReader reader;
  // Opening succeeds with such a member; the refusal comes when it is extracted.
  ASSERT_TRUE(reader.open(path)) << reader.errorText();
  try {
    reader.extractAll(out().string());
    FAIL() << c.name << " was extracted";
  } catch (const EZipUnsafeEntry& e) {
    const std::string text = e.what();
    // The message has to quote the name exactly as it was added, backslashes included.
    EXPECT_NE(text.find(std::string("\"") + c.name + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
  EXPECT_THROW(reader.extract(c.name, out().string()), EZipUnsafeEntry);
  EXPECT_EQ(tree(out()), std::vector<std::string>{});
  // The listing covers the whole root because ../x.txt would land beside the target folder, not in
  // it. It also proves that the target folder was not even created.
  EXPECT_EQ(tree(root_), (std::vector<std::string>{"in/", "in/Bad.zip"}));
}

// The names try both separators. In good/../../x.txt the first step up only cancels good, and the
// second leaves the target. c:x.txt has a drive letter without a separator after it. The last case
// puts the link inside a folder that a harmless member also uses.
INSTANTIATE_TEST_SUITE_P(
    Members, ZipUnsafeEntryTest,
    ::testing::Values(UnsafeCase{"../x.txt", false, "\"..\""}, UnsafeCase{"good/../../x.txt", false, "\"..\""},
                      UnsafeCase{"..\\x.txt", false, "\"..\""}, UnsafeCase{"good\\..\\..\\x.txt", false, "\"..\""},
                      UnsafeCase{"..", false, "\"..\""}, UnsafeCase{"/tmp/x.txt", false, "absolute"},
                      UnsafeCase{"\\x.txt", false, "absolute"}, UnsafeCase{"C:\\x.txt", false, "drive letter"},
                      UnsafeCase{"c:x.txt", false, "drive letter"}, UnsafeCase{"link", true, "symbolic link"},
                      UnsafeCase{"good/inner", true, "symbolic link"}));

}  // namespace
