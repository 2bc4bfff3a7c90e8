/*
 * Runs the DDL scripts of an extracted archive against the installer's connection and cleans up
 * the folders involved. LoadObjectScripts reads one type's list, then for each name reads the
 * script, puts the schema in with QualifyDdl and executes it, advancing the progress window as it
 * goes. With a TExtractedMembers, reads are held to the stamps taken by Record, so Record has to
 * run before the members are read. The type table g_ObjectTypes ties loading and deletion
 * together, since it gives both the list names and the folder names. The connection pointer is
 * shared by the database routines and must be set before they are called.
 */
#include "installer/FileUtils.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>
#include <fstream>
#include <sstream>

#include "data/KalvDBSQLTable.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/KalvProgres.h"
#include "pf/db/servererrors.h"
#include "pf/db/field.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/encoding.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/dialogs.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

namespace fs = std::filesystem;

// The order is part of the logic: QualifyDdl switches on the 1-based position and
// LoadObjectScripts picks the way of executing by it, so inserting or moving an entry means
// changing both. Each name is also the type's folder and, with ".txt", its list.
const std::array<std::string, 15> g_ObjectTypes = {
    "Tables", "Temporary_Tables", "Constraints", "Indexes", "Sequences", "Types", "Type_Bodies", "Packages",
    "Procedures", "Functions", "Package_Bodies", "Views", "Materialized_Views", "Triggers", "Date"};
std::string g_LastFileName;

TKalvSQLConnection* g_InstallConnection = nullptr;

bool IsLinuxServer() {
  TKalvDBSQLTable Q;
  Q.setConnection(g_InstallConnection);
  Q.setSql("SELECT CASE WHEN Upper(dbms_utility.port_string) LIKE '%LINUX%' THEN 1 ELSE 0 END FROM dual");
  Q.open();
  // An empty result counts as not Linux.
  return !Q.eof() && Q.fieldCount() > 0 && Q.fields(0)->asInteger() == 1;
}

namespace {
void ReplaceAllInPath(std::string& s, const std::string& from, const std::string& to) {
  // Continues after the inserted text, because the replacement contains the searched words itself
  // and would otherwise be found again without end.
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
}
void InsertAt(std::string& s, std::size_t pos1, const std::string& what) {
  // pos1 counts from 1; a text shorter than the position gets the schema appended instead of
  // raising out_of_range.
  s.insert(std::min(pos1 - 1, s.size()), what);
}
}  // namespace

// Types with a fixed opening take the schema at a fixed position, so the script must begin with
// exactly those words and single blanks: "CREATE TABLE " has 13 characters, hence position 14, and
// "CREATE OR REPLACE VIEW " has 23, hence 24. Types 3 to 5 are searched by words, since one text
// can hold several statements. Type 15 is left as it is.
void QualifyDdl(std::string& Text, const std::string& Schema, int TypeNo) {
  if (Text.empty()) return;
  const std::string p = Schema + ".";
  switch (TypeNo) {
    case 1: InsertAt(Text, 14, p); break;
    case 2: InsertAt(Text, 31, p); break;
    case 3:
      ReplaceAllInPath(Text, " REFERENCES ", " REFERENCES " + p);
      ReplaceAllInPath(Text, "ALTER TABLE ", "ALTER TABLE " + p);
      break;
    case 4:
      // Both names of an index statement get the schema: "CREATE INDEX I ON T(C)" with schema S
      // becomes "CREATE INDEX S.I ON S.T(C)".
      ReplaceAllInPath(Text, " INDEX ", " INDEX " + p);
      ReplaceAllInPath(Text, " ON ", " ON " + p);
      break;
    case 5: ReplaceAllInPath(Text, "CREATE SEQUENCE ", "CREATE SEQUENCE " + p); break;
    case 6: case 12: InsertAt(Text, 24, p); break;
    case 7: case 9: InsertAt(Text, 29, p); break;
    case 8: case 14: InsertAt(Text, 27, p); break;
    case 10: InsertAt(Text, 28, p); break;
    case 11: InsertAt(Text, 32, p); break;
    case 13: InsertAt(Text, 26, p); break;
    default: break;
  }
}

bool IsPlainName(const std::string& Line) {
  // Stricter than a test for a parent folder alone: ".." anywhere refuses the line, so "a..b" is
  // no plain name either.
  return !Line.empty() && Line != "." && Line != ".." && Line.find_first_of("/\\:") == std::string::npos &&
         Line.find("..") == std::string::npos;
}

double GetSchemaVersion(const std::string& Schema) {
  auto report = [](const std::string& Text) { ShowKalvMessage(Text, "", mtError, mbOKOnly, mbOK); };
  std::string upper = Schema;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  try {
    TKalvDBSQLTable Q;
    Q.setConnection(g_InstallConnection);
    Q.setSql("SELECT VERSION FROM " + upper + ".VERSION");
    Q.open();
    int rows = 0;
    double version = -1;
    // Walks through every row to count them, but keeps only the first value; the count decides
    // below whether that value is returned.
    for (Q.first(); !Q.eof(); Q.next()) {
      if (++rows == 1) version = Q.fields(0)->asFloat();
    }
    if (rows == 0) {
      report(MLSERV->mlAtentieBazaDeDateNuAreVersiune.Text());
      return -1;
    }
    if (rows > 1) {
      report(MLSERV->mlAtentieBazaDeDateAreMaiMulteVersiuniInregistrate.Text());
      return -1;
    }
    return version;
  } catch (const std::exception&) {
    // A failed query, such as one on a schema without the table, gets the same message as an empty
    // table.
    report(MLSERV->mlAtentieBazaDeDateNuAreVersiune.Text());
    return -1;
  }
}

// With "A", separator, "B", separator, "C" in Text, A and B run in that order and "C" remains. The
// separator is matched with CR LF on both sides of the slash, so the line ends of the script
// matter.
void RunSlashScript(std::string& Text) {
  static const std::string separator = "\r\n/\r\n";
  for (std::size_t p; (p = Text.find(separator)) != std::string::npos;) {
    g_InstallConnection->ExecuteDirect(Text.substr(0, p));
    // Removed only after it ran: when ExecuteDirect raises, the failing statement is still at the
    // head of Text.
    Text.erase(0, p + separator.size());
  }
}

namespace {
// The Oracle error of a package or function left invalid, which the schema's final compilation repairs.
bool IsInvalidUnitError(const std::exception& E) {
  // The native code is tested first; the search in the message below covers exceptions of other
  // types that carry the Oracle text.
  if (auto* S = dynamic_cast<const pf::db::EServerError*>(&E); S && S->nativeCode() == 6575) return true;
  return std::string(E.what()).find("ORA-06575") != std::string::npos;
}
}  // namespace

void StopIfCancelled() {
  if (!ProgresCancelled()) return;
  AddTraceLine("", "Intrerupt de utilizator");
  throw pf::rtl::EAbort();
}

void StepOrStop() {
  // The step is counted before the cancel test, so the window shows the finished work even when
  // the flow ends here.
  StepProgres(" ");
  StopIfCancelled();
}

namespace {

// The stamp of File in In as it is now, nothing when it is absent; EMemberRefused naming Shown when it is a link
// or not a regular file.
std::optional<pf::os::FileStamp> MemberStamp(const pf::os::FolderHandle& In, const std::string& File,
                                             const std::string& Shown) {
  try {
    return In.fileStamp(File);
  } catch (const pf::rtl::EOSError& E) {
    throw EMemberRefused(pf::rtl::format(Ml6->mlMembrulSNuSeCitesteS.Text(), Shown, std::string(E.what())));
  }
}

// Why a member found as Now is not the file pinned as Pinned; empty when it is.
std::string NotTheWrittenFile(const pf::os::FileStamp& Now, const pf::os::FileStamp& Pinned) {
  if (Now == Pinned) return {};
  // A differing size gets its own message with both numbers; with equal sizes the difference lies
  // elsewhere in the stamp, and the general text is used.
  if (Now.size != Pinned.size)
    return pf::rtl::format(Ml6->mlAreSOctetiNuSCatAScrisExtragerea.Text(), std::to_string(Now.size),
                           std::to_string(Pinned.size));
  return Ml6->mlNuMaiEsteFisierulScrisDeExtragere.Text();
}

[[noreturn]] void RefuseMember(const std::string& Shown, const std::string& Why) {
  throw EMemberRefused(pf::rtl::format(Ml6->mlMembrulSNuSeCitesteS.Text(), Shown, Why));
}

// Folder and bare name of a member: "Date" and "t.xml" for "Date/t.xml", "" and the name at the top.
std::pair<std::string, std::string> SplitMember(const std::string& Name) {
  // Splits at the last slash, so "a/b/c.xml" gives "a/b" and "c.xml"; OpenMemberFolder then walks
  // the folder part level by level.
  const std::size_t slash = Name.rfind('/');
  if (slash == std::string::npos) return {std::string(), Name};
  return {Name.substr(0, slash), Name.substr(slash + 1)};
}

// Runs Fn on the open folder that holds the member Name and the member's bare name.
template <typename Fn>
auto InMemberFolder(const pf::os::FolderHandle& Root, const std::string& Name, Fn&& F) {
  const auto [folder, file] = SplitMember(Name);
  if (folder.empty()) return F(Root, file);
  // The handle has to stay alive while F works in it, so F must return a value that does not
  // depend on the open folder.
  const pf::os::FolderHandle in = OpenMemberFolder(Root, folder);
  return F(in, file);
}

}  // namespace

pf::os::FolderHandle OpenMemberFolder(const pf::os::FolderHandle& Root, const std::string& Name) {
  try {
    pf::os::FolderHandle in;
    const pf::os::FolderHandle* at = &Root;
    std::size_t from = 0;
    // One level at a time, none of them through a link.
    for (;;) {
      const std::size_t slash = Name.find('/', from);
      // At the last level slash is npos and the count becomes huge, which substr cuts to the rest
      // of the name. The child is opened into a separate handle because at may point to in, which
      // must not be replaced before the call is done.
      pf::os::FolderHandle next = at->child(Name.substr(from, slash - from), false);
      in = std::move(next);
      at = &in;
      if (slash == std::string::npos) return in;
      from = slash + 1;
    }
  } catch (const pf::rtl::EOSError& E) {
    throw EMemberRefused(pf::rtl::format(Ml6->mlMembrulSNuSeCitesteS.Text(), Name, std::string(E.what())));
  }
}

// Every failure to read leaves as EMemberRefused with Shown in the text, so callers handle one
// type whether the file is gone, was replaced or changed size. Decoding comes last, once the byte
// count agrees with the stamp.
std::string ReadMemberText(const pf::os::FolderHandle& In, const std::string& File, const std::string& Shown,
                           const pf::os::FileStamp& Stamp) {
  std::string bytes;
  try {
    bytes = In.readFile(File, Stamp);
  } catch (const pf::os::EFileNotStamped& E) {
    RefuseMember(Shown, NotTheWrittenFile(E.found(), Stamp));
  } catch (const pf::rtl::EOSError& E) {
    RefuseMember(Shown, E.errorCode() == ENOENT ? Ml6->mlLipsesteDupaExtragere.Text() : std::string(E.what()));
  }
  // Cut short while it was read: the file changed after all.
  if (bytes.size() != Stamp.size)
    RefuseMember(Shown, pf::rtl::format(Ml6->mlAreSOctetiNuSCatAScrisExtragerea.Text(), std::to_string(bytes.size()),
                                        std::to_string(Stamp.size)));
  return pf::rtl::decodeText(bytes);
}

void TExtractedMembers::Record(const std::vector<pf::zip::ExtractedFile>& Files) {
  // Stamps of an earlier extraction must not survive, or Has would report members that the new one
  // did not write.
  FStamps.clear();
  for (const pf::zip::ExtractedFile& f : Files) FStamps[f.name] = f.stamp;
}

pf::os::FileStamp TExtractedMembers::Stamp(const std::string& Name) const {
  const auto it = FStamps.find(Name);
  // An unknown name yields a default stamp, not an error; a caller that must tell the difference
  // asks Has first, as LoadObjectScripts does.
  return it == FStamps.end() ? pf::os::FileStamp{} : it->second;
}

std::string TExtractedMembers::Text(const pf::os::FolderHandle& Root, const std::string& Name) const {
  return InMemberFolder(Root, Name, [&](const pf::os::FolderHandle& In, const std::string& File) {
    return ReadMemberText(In, File, Name, Stamp(Name));
  });
}

void TExtractedMembers::CheckUnchanged(const pf::os::FolderHandle& Root) const {
  // Compares stamps without reading contents, in the map's name order, so the member reported is
  // the first by name and not by extraction order.
  for (const auto& [name, pinned] : FStamps) {
    const std::optional<pf::os::FileStamp> now =
        InMemberFolder(Root, name, [&](const pf::os::FolderHandle& In, const std::string& File) {
          return MemberStamp(In, File, name);
        });
    if (!now) RefuseMember(name, Ml6->mlLipsesteDupaExtragere.Text());
    const std::string why = NotTheWrittenFile(*now, pinned);
    if (!why.empty()) RefuseMember(name, why);
  }
}

void LoadObjectScripts(const std::string& Folder, const std::string& Schema, int TypeNo, bool ReportMissing,
                       const TExtractedMembers* Members) {
  // A type number outside 1 to 15 does nothing, even with ReportMissing.
  if (TypeNo < 1 || TypeNo > static_cast<int>(g_ObjectTypes.size())) return;
  const std::string& type = g_ObjectTypes[static_cast<std::size_t>(TypeNo - 1)];
  // Joined without a separator, so Folder should end in one for the path to read right; it serves
  // only the message below.
  const std::string list = Folder + type + ".txt";
  pf::os::FolderHandle root;
  std::optional<pf::os::FileStamp> listStamp;
  try {
    root = pf::os::FolderHandle::open(Folder, false);
  } catch (const pf::rtl::EOSError&) {
    // no folder: no list either
  }
  // The stamp to read against: the one the extraction pinned, else the file's own now.
  auto Pinned = [&](const pf::os::FolderHandle& In, const std::string& File,
                    const std::string& Member) -> std::optional<pf::os::FileStamp> {
    // Without Members the stamp is taken just before the read, which then still notices a file
    // exchanged between the two steps.
    if (!Members) return MemberStamp(In, File, Member);
    if (!Members->Has(Member)) return std::nullopt;
    return Members->Stamp(Member);
  };
  if (root.isOpen()) listStamp = Pinned(root, type + ".txt", type + ".txt");
  if (!listStamp) {
    if (!ReportMissing) return;
    pf::ui::showMessage(pf::rtl::format(Ml6->mlNuGasescS.Text(), list));
    throw pf::rtl::EAbort();
  }
  pf::rtl::StringList lines;
  lines.setText(ReadMemberText(root, type + ".txt", type + ".txt", *listStamp));
  pf::os::FolderHandle scripts;
  try {
    scripts = root.child(type, false);
  } catch (const pf::rtl::EOSError&) {
    // a missing folder holds no script; a link in its place is never entered
  }
  InitProgres(type, 0, lines.count(), Schema + " : Adaugare obiecte in zederi... ");
  for (int i = 0; i < lines.count(); ++i) {
    std::string name = lines[i];
    // The name must lose a trailing CR before ".sql" is added, or the file would not be found.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    // Archive-supplied names are never allowed to reach outside the type's folder.
    const std::string file = name + ".sql";
    const std::string shown = type + "/" + file;
    std::optional<pf::os::FileStamp> stamp;
    // A line that is no plain name, or whose script is absent, is passed over silently;
    // ReportMissing concerns the list alone.
    if (IsPlainName(name) && scripts.isOpen()) stamp = Pinned(scripts, file, shown);
    if (stamp) {
      std::string text = ReadMemberText(scripts, file, shown, *stamp);
      QualifyDdl(text, Schema, TypeNo);
      try {
        // Constraints, indexes and sequences come as several statements divided by slash lines,
        // while a script of another type goes to the server as one statement.
        if (TypeNo >= 3 && TypeNo <= 5) RunSlashScript(text);
        else g_InstallConnection->ExecuteDirect(text);
      } catch (const std::exception& E) {
        // Any other error ends the whole load, and the remaining names of the list are not run.
        if (!IsInvalidUnitError(E)) throw;
      }
    }
    // Outside the test for a script, so that each list line counts one step and the bar reaches
    // the lines.count() it was set up with.
    StepOrStop();
  }
}

bool FileExistsAt(const std::string& Path) {
  std::error_code ec;
  // The error_code overload does not throw: a path that cannot be examined counts as not existing,
  // as does a folder.
  return fs::is_regular_file(Path, ec);
}

std::string ReadTextFile(const std::string& Path) {
  // Binary mode keeps CR LF as stored and makes the size found by seeking equal to the bytes read.
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw pf::rtl::Exception("Cannot open file \"" + Path + "\"");
  // Read in one piece: archive members run to megabytes, and every extra copy counts once per load session.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A size of 0, or -1 from a failed tellg, leaves the buffer empty and skips the read.
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0 && !in.read(bytes.data(), size)) throw pf::rtl::Exception("Cannot read file \"" + Path + "\"");
  return pf::rtl::decodeText(bytes);
}

TFileUtils::TFileUtils() {
  strDefaultPath = pf::os::programDir();
  std::error_code ec;
  // A failure to create the folder is ignored here and shows only when the folder is used.
  fs::create_directories(strDefaultPath, ec);
}

void TFileUtils::DelFiles(const std::string& Folder) {
  // A folder given here stays the working folder after the call, so later results of
  // GetDefaultPath and GetErrLogPathFile follow it.
  if (!Folder.empty()) strDefaultPath = Folder;
  pf::os::FolderHandle dir;
  try {
    dir = pf::os::FolderHandle::open(strDefaultPath, false);
  } catch (const std::exception&) {
    return;  // missing, or a link: nothing behind a link is ours to delete
  }
  DelFiles(dir);
  pf::os::FolderHandle::removeIfEmpty(strDefaultPath);
}

namespace {
// A per-type list names one object a line: far below this even for the largest schema.
constexpr std::uint64_t kMaxListBytes = 64u << 20;
}  // namespace

// The list is the only record of which scripts belong to a type, so it is read first and removed
// after them. Scripts it does not name stay, and then their folder stays too.
void TFileUtils::DelFiles(const pf::os::FolderHandle& Folder) {
  for (const std::string& type : g_ObjectTypes) {
    const std::string list = type + ".txt";
    if (Folder.hasFile(list)) {
      pf::rtl::StringList lines;
      try {
        lines.setText(pf::rtl::decodeText(Folder.readFile(list, kMaxListBytes)));
      } catch (const pf::rtl::EOSError&) {
        // a list that cannot be read names no script to remove; the list itself still goes
      }
      pf::os::FolderHandle scripts;
      try {
        scripts = Folder.child(type, false);
      } catch (const std::exception&) {
      }
      for (int i = 0; i < lines.count() && scripts.isOpen(); ++i) {
        // Archive-supplied names are never allowed to reach outside the type's folder.
        if (IsPlainName(lines[i]) && scripts.hasFile(lines[i] + ".sql")) scripts.removeFile(lines[i] + ".sql");
      }
      Folder.removeFile(list);
    }
    // Also done without a list, so an empty type folder left behind by an earlier run goes as
    // well.
    Folder.removeEmptyFolder(type);
  }
  if (Folder.hasFile("___Info___.dat")) Folder.removeFile("___Info___.dat");
}

std::string TFileUtils::GetDlgFilePath(pf::ui::OpenDialog& Dialog) {
  Dialog.setDefaultExt("zip");
  Dialog.setFileName("");
  Dialog.setFilter("Arhiva (*.zip) | *.ZIP");
  Dialog.setInitialDir(strDefaultPath);
  if (Dialog.execute()) {
    const fs::path chosen(Dialog.fileName());
    // The closing slash is needed because file names are appended to strDefaultPath directly:
    // "/data/x.zip" gives "/data/" and "x.zip". A cancelled dialog changes neither value.
    strDefaultPath = chosen.parent_path().string() + "/";
    g_LastFileName = chosen.filename().string();
  }
  return strDefaultPath;
}

// In Oracle this discards the dropped objects of the connected user for good; they can no longer
// be brought back with FLASHBACK TABLE.
void TFileUtils::Purge_Recyclebin(TKalvSQLConnection& Connection) { Connection.ExecuteDirect("PURGE RECYCLEBIN"); }

void TFileUtils::CurataDirector(const std::string& Folder) {
  std::error_code ec;
  // A link in the folder's place is never followed: the files behind it are not ours to delete.
  std::string F = Folder;
  while (F.size() > 1 && (F.back() == '/' || F.back() == '\\')) F.pop_back();
  // The test uses the path without its closing separators, since "dir/" would resolve the link and
  // hide it.
  if (fs::is_symlink(F, ec) || !fs::is_directory(Folder, ec)) return;
  for (const auto& e : fs::directory_iterator(Folder, ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only direct entries are visited, and a file that cannot be removed is skipped without a
    // report.
    if (ext == ".ERR" && e.is_regular_file(ec)) fs::remove(e.path(), ec);
  }
}

void TFileUtils::DelDirLog(const std::string& Folder) {
  CurataDirector(Folder);
  std::error_code ec;
  // Any file left over, such as a log with another extension, keeps the folder in place.
  if (fs::is_directory(Folder, ec) && fs::is_empty(Folder, ec)) fs::remove(Folder, ec);
}

void TFileUtils::StergeDirector(const std::string& Folder) {
  // As in CurataDirector, the separators are cut so that a link is seen as one; the size test
  // keeps a lone "/" from becoming an empty path.
  std::string F = Folder;
  while (F.size() > 1 && (F.back() == '/' || F.back() == '\\')) F.pop_back();
  std::error_code ec;
  if (fs::is_symlink(F, ec)) {
    fs::remove(F, ec);  // the link goes, what it points to stays
    return;
  }
  pf::os::FolderHandle::removeTree(F);
}
