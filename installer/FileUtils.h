#pragma once
// Small routines shared by the structure loader and the install flow: the object types with their file names,
// the Linux-server test, putting a schema name into a DDL text, and TFileUtils, which cleans the extraction folder.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pf/rtl/exceptions.h"

class TKalvSQLConnection;
namespace pf::ui {
class OpenDialog;
}
#include "pf/os/folder_handle.h"
#include "pf/zip/zip.h"

// The object types in their fixed order; type numbers count from 1.
extern const std::array<std::string, 15> g_ObjectTypes;
// The bare name of the archive chosen last.
extern std::string g_LastFileName;

// The connection every statement of the login, the install flow and the structure loader runs on.
extern TKalvSQLConnection* g_InstallConnection;

// True when the Oracle server of the installer's connection runs on Linux.
bool IsLinuxServer();
// Inserts Schema + "." into Text by the position or the words of the type (see the type table).
void QualifyDdl(std::string& Text, const std::string& Schema, int TypeNo);
// A line of an archive-supplied list that names a file: no separators, no "..", nothing empty.
bool IsPlainName(const std::string& Line);
// The version of a schema (its VERSION table's one row); -1 after a message when it has none, several or fails.
double GetSchemaVersion(const std::string& Schema);
// Runs, one by one, the statements of Text that are each followed by a line holding only "/"; what they consumed
// is removed from Text, and text after the last separator stays unrun.
void RunSlashScript(std::string& Text);
// Advances the progress window by one step; raises EAbort once its cancel button was pressed, so a long flow
// stops at the next step instead of running to its end.
void StepOrStop();
// The same without a step, for stretches the window counts elsewhere.
void StopIfCancelled();

class TExtractedMembers;

// Runs the per-object scripts of one object type of a TEXT archive extracted into Folder, with Schema put in.
// A missing list is skipped, or, with ReportMissing, shown and the caller's work ended quietly. The lists and
// scripts are reached through the folder, never through a link; with Members, a list or script is read only while
// it is the file the extraction wrote (one the extraction did not write counts as missing).
void LoadObjectScripts(const std::string& Folder, const std::string& Schema, int TypeNo, bool ReportMissing,
                       const TExtractedMembers* Members = nullptr);
// A text file read whole: a byte-order mark decides the encoding, else UTF-8 when valid, else Windows-1250.
std::string ReadTextFile(const std::string& Path);
bool FileExistsAt(const std::string& Path);

// A member of the extraction folder that is no longer the file the extraction wrote there (a symbolic link, another
// kind of file, another file under its name, rewritten, gone), or whose folder is a link: it is never read. what()
// names the member.
class EMemberRefused : public pf::rtl::Exception {
public:
  using pf::rtl::Exception::Exception;
};

// The folder of a member opened through the extraction folder ("Date" for "Date/t.xml"), never through a link;
// EMemberRefused naming it otherwise.
pf::os::FolderHandle OpenMemberFolder(const pf::os::FolderHandle& Root, const std::string& Name);
// The file File of the open folder In read whole as a text (decoded as ReadTextFile does), never through a link,
// and only while the opened file is the one Stamp was taken of; EMemberRefused naming Shown otherwise.
std::string ReadMemberText(const pf::os::FolderHandle& In, const std::string& File, const std::string& Shown,
                           const pf::os::FileStamp& Stamp);

// The members an extraction wrote into the open extraction folder, each pinned to the file written under its final
// name (device, inode, size, change time). A member is reached only through that folder, one name at a time, and
// read only while it is that file, unchanged.
class TExtractedMembers {
public:
  // Pins the members the extraction wrote (relative, '/'-separated names) to the files written through its own
  // descriptors; forgets the others.
  void Record(const std::vector<pf::zip::ExtractedFile>& Files);
  void Clear() { FStamps.clear(); }
  bool Has(const std::string& Name) const { return FStamps.count(Name) > 0; }
  pf::os::FileStamp Stamp(const std::string& Name) const;
  // The member's text; EMemberRefused naming it (or its folder) when it is not as the extraction left it.
  std::string Text(const pf::os::FolderHandle& Root, const std::string& Name) const;
  // EMemberRefused for the first member, or member folder, that is not as the extraction left it.
  void CheckUnchanged(const pf::os::FolderHandle& Root) const;

private:
  std::map<std::string, pf::os::FileStamp> FStamps;
};

class TFileUtils {
public:
  TFileUtils();
  std::string GetErrLogPathFile() const { return strDefaultPath + "ErrorSql.txt"; }
  std::string GetDefaultPath(const std::string& Path) const { return Path.empty() ? strDefaultPath : Path; }
  std::string GetFileName() const { return g_LastFileName; }
  void SetDefaultPath(const std::string& Path) { strDefaultPath = Path; }
  // Asks for a zip archive starting in the working folder; a confirmed choice makes its folder the working folder
  // and its bare name the last chosen file name. Returns the working folder.
  std::string GetDlgFilePath(pf::ui::OpenDialog& Dialog);
  static void Purge_Recyclebin(TKalvSQLConnection& Connection);
  // Deletes the files of Folder whose extension is .ERR in any case.
  static void CurataDirector(const std::string& Folder);
  // CurataDirector, then the folder itself when nothing is left in it.
  static void DelDirLog(const std::string& Folder);
  static std::string GetWinTempDir() { return "C:\\KVCSTEMP"; }
  // Removes the header and the per-type lists and scripts from Folder (the folder too when it is then empty).
  // A link in the folder's place, or in place of a type's folder, is never followed.
  void DelFiles(const std::string& Folder);
  // The same inside an open folder (the folder itself stays).
  static void DelFiles(const pf::os::FolderHandle& Folder);

  // Removes the folder with everything in it; nothing when it does not exist.
  static void StergeDirector(const std::string& Folder);
  bool CheckArchive(const std::string& Name) const { return FileExistsAt(strDefaultPath + Name); }

  std::string strDefaultPath;
};
