#pragma once
// The structure-archive loader: asks for the archive, extracts it into KV_VERSTRUCT beside the program, checks
// its header and members, prepares the target schema and drives the archive's own server-side loader.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "installer/ArchiveHeader.h"
#include "installer/FileUtils.h"
#include "installer/TableLoadPool.h"
#include "pf/os/folder_handle.h"
#include "pf/rtl/stringlist.h"

enum TLoadType { ltLoad, ltInstall, ltVerLight, ltVerServ };

// The most an archive may write when extracted, in MB: DBParams.ini [DB] MaxExtractMB (default 4096).
extern std::int64_t g_MaxExtractMB;
TExtractLimits ExtractLimits();
enum TDBType { dbOra, dbPG };

// How long each stage of a load took, in seconds (a stage that did not run stays negative).
struct TLoadTimings {
  double Extraction = -1;
  double Checks = -1;
  double Definitions = -1;
  double Data = -1;
  TTableLoadStats DataTables;
  double FinalVerification = -1;
};

// Seconds as the trace shows them: three decimals after the process's decimal comma ("0,412 s").
std::string SecondsText(double Seconds);

// What the installer's own marks say of the administration schema.
enum class TInstallMark { None, Running, Finished };
struct TInstallMarkInfo {
  bool SchemaExists = false;  // PostgreSQL: the schema; Oracle: the mark's table
  bool Empty = false;         // PostgreSQL: the schema holds no object at all
  TInstallMark State = TInstallMark::None;
  std::string Since;  // when the mark was set, as the workstation's clock read it
};
TInstallMarkInfo ReadInstallMark();

// A running install is known on the server for its whole length (PostgreSQL): its session holds the install guard, a
// session advisory lock on (kInstallGuardKey, 0), from before anything is checked or made to the end of the flow, and
// beside it a lock on (kInstallSinceKey, the start in seconds since 1970 on the server's clock) that tells since when.
// The server frees both when the session ends, so a mark left "running" by a session that is gone is no running
// install. On Oracle the installing session carries the install's module and its start in its client information
// for as long: another live session that carries it is a running install.
constexpr int kInstallGuardKey = 1263950409;
constexpr int kInstallSinceKey = 1263950410;
// The install another session runs: its server process, user, client address (empty for a local connection),
// program and start, as the workstation's clock shows it.
struct TRunningInstall {
  std::string Pid, User, From, Program, Since;
};
// Takes the install guard for this session. False, with the install that holds it, when another session runs one.
bool TakeInstallGuard(TRunningInstall& Running);
// Frees the guard this session took; nothing when it holds none.
void ReleaseInstallGuard();

class TZederiLoad {
public:
  TZederiLoad(std::int64_t pCodStruct, TLoadType pLoadType);
  ~TZederiLoad();
  TZederiLoad(const TZederiLoad&) = delete;
  TZederiLoad& operator=(const TZederiLoad&) = delete;

  // The whole load: PrepareArchive, then LoadPrepared.
  void IncarcaZederi();
  // Everything that needs no change on the server: the archive is chosen, extracted and checked (header,
  // names, links, limits, members) and the version confirmed. False, after its message, when the archive
  // is refused or the administrator declines; m_OK tells the same.
  bool PrepareArchive();
  // The server part of the load, on an archive PrepareArchive accepted.
  void LoadPrepared();
  // The install marked its schema as running and never marked it finished: a load that failed or broke off
  // leaves the schema incomplete.
  bool SchemaLeftIncomplete() const { return m_MarkedRunning && !m_MarkedFinished; }

  void ParseHeaderLine(const std::string& Line);
  void ChooseTargetSchema();
  void CreateTargetSchema();
  bool VerifyLight();
  bool LoadStructure();
  bool LoadOracle();
  bool LoadPostgres();
  // Completeness and foreign keys of the loaded schema (PostgreSQL); false after a message naming the fault.
  bool LoadedSchemaSound();

  TLoadType m_LoadType;
  TDBType m_DBType;
  std::int64_t m_Tip = 0;
  std::int64_t m_Stare = 0;
  std::int64_t m_Implicit = 0;
  std::int64_t m_CodStruct = 0;
  double m_VerOld = 0;
  double m_VerNew = -1;
  double m_VerComp = 0;
  std::string m_ModArhiva;
  std::string m_TipArhiva;
  std::string m_DataGen;
  std::string m_ObsZederi;
  std::string m_SkemaSursa;
  std::string m_SkemaZederi;
  std::string m_ZipDir;
  std::string m_StructDir;
  std::string m_ErrDir;
  std::int32_t m_ObjSplitCount = 0;
  bool m_NewZederi = false;
  std::unique_ptr<TFileUtils> m_FileUtils;
  std::unique_ptr<pf::rtl::StringList> m_ListSkemas;
  bool m_OK = true;
  TLoadTimings m_Timings;
  // Data members (Date/<table>.xml) of the extracted archive: no more load sessions are worth opening.
  int m_DataMembers = 0;

private:
  // A structure found busy or failed at construction is never loaded, whatever the caller does next.
  bool m_Refused = false;
  bool m_Prepared = false;
  bool m_MarkedRunning = false;
  bool m_MarkedFinished = false;
  // The extraction folder, opened once: every member is written, read and removed through it, so that a link
  // put in its place meanwhile is never followed.
  pf::os::FolderHandle m_Folder;
  // Held while the folder is in use: another installer started from the same folder never removes it.
  pf::os::FolderLock m_FolderLock;
  // What the extraction wrote there: nothing else is read, and nothing that changed since.
  TExtractedMembers m_Members;
  void ReadStructRow();
  // False (after its message) when the extraction folder cannot be used (a symbolic link among them).
  bool OpenStructDir();
  // Marks set on the administration schema around an install: the schema is half-made while it is running.
  void MarkInstallRunning();
  void MarkInstallFinished();

  void WriteBookkeeping(bool Success);
  // The block run as is: PostgreSQL wraps it in an anonymous code block.
  void ExecBlock(const std::string& Block);
  bool Extract(const std::string& File);
  bool MembersPresent();
  void LoadXmlOracle(const std::string& FileName, const std::string& ContentName);
  bool DataLoadedOk();
  void DropRoutine(const std::string& Name, bool IsFunction);
  void RunRoutineFile(const std::string& FileName, int ObjectType);
  void LoadXmlPostgres(const std::string& FileName, const std::string& ContentName, int Part);
  // The data members of the tables named in the hash list: on the installer's session, or by a pool of sessions
  // when DBParams.ini [DB] LoadSessions= (by default the machine's cores) asks for more than one.
  void LoadDataPostgres(const std::vector<std::string>& Names, TTableLoadPool* Pool);
  // The pool of load sessions, its logins started; null when one session is to load (or no more are free).
  std::unique_ptr<TTableLoadPool> StartLoadPool();
  void TraceStage(const std::string& Stage, double Seconds, const std::string& More = "");
  void Exec(const std::string& Sql);
  bool HasMember(const std::string& Name) const { return m_Members.Has(Name); }
  std::string MemberText(const std::string& Name) const { return m_Members.Text(m_Folder, Name); }
  // Refuses (after its message) an extraction folder whose members changed since they were extracted.
  bool MembersUnchanged();
};
