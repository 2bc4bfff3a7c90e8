#include "installer/ZederiLoad.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "data/KalvDBSQLTable.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/KalvFileDialogs.h"
#include "dialogs/KalvProgres.h"
#include "pf/db/field.h"
#include "pf/db/storedproc.h"
#include "pf/os/folders.h"
#include "pf/os/held_folder.h"
#include "pf/os/process.h"
#include "pf/rtl/encoding.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/zip/zip.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"

namespace fs = std::filesystem;

namespace {

void Trace(const std::string& Text) { AddTraceLine(" ", Text); }

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point T0) { return std::chrono::duration<double>(Clock::now() - T0).count(); }

void ShowError(const std::string& Text, TMsgDlgType Kind = mtError) {
  ShowKalvMessage(Text, "", Kind, mbOKOnly, mbOK);
}

bool AskYes(const std::string& Text, const std::string& Caption) {
  return ShowKalvMessage(Text, Caption, mtConfirmation, mbYesNo, mbYes) == 6;
}

// The message's own text followed by the cause on a line of its own.
std::string WithCause(const std::string& Text, const std::string& Cause) { return Text + "\n" + Cause; }

// "Date/<table>.xml": the rows of one table.
bool IsDataMemberName(const std::string& Name) {
  return Name.size() > 9 && Name.compare(0, 5, "Date/") == 0 && Name.find('/', 5) == std::string::npos &&
         Name.compare(Name.size() - 4, 4, ".xml") == 0;
}

std::string LocalTimeText(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string Now() { return LocalTimeText(std::time(nullptr)); }

std::string NoSlash(std::string Path) {
  while (Path.size() > 1 && (Path.back() == '/' || Path.back() == '\\')) Path.pop_back();
  return Path;
}

// Removes the extraction folders beside StructDir that installers run beside another left when they ended without
// their own clean-up (killed); a running installer's folder stays. What it removed or could not goes to Trace.
void RemoveEndedExtractions(const std::string& StructDir, const std::function<void(const std::string&)>& Trace) {
  // An installer extracts into KV_VERSTRUCT.<its process> while another holds KV_VERSTRUCT, and removes it at its end.
  // One killed leaves it: nobody holds it any more, which tells it from a running installer's whatever its number.
  const std::string Prefix = fs::path(NoSlash(StructDir)).filename().string() + ".";
  const fs::path Beside = fs::path(NoSlash(StructDir)).parent_path();
  std::vector<std::string> Left;
  std::error_code ec;
  for (fs::directory_iterator it(Beside, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string Name = it->path().filename().string();
    if (Name.size() > Prefix.size() && Name.compare(0, Prefix.size(), Prefix) == 0 &&
        Name.find_first_not_of("0123456789", Prefix.size()) == std::string::npos)
      Left.push_back(it->path().string());
  }
  for (const std::string& Folder : Left) {
    try {
      if (pf::os::removeUnheldFolder(Folder)) Trace("KV_VERSTRUCT: removed the ended installer's " + Folder);
    } catch (const pf::rtl::EOSError& E) {
      Trace("KV_VERSTRUCT: " + std::string(E.what()));
    }
  }
}

// "(200 tables, 8 sessions, sum 9,120 s, slowest tb_0001 0,061 s)"
std::string DataStatsText(const TTableLoadStats& S) {
  std::string t = "(" + std::to_string(S.Tables) + " tables, " + std::to_string(S.Sessions) +
                  (S.Sessions == 1 ? " session" : " sessions") + ", sum " + SecondsText(S.SumSeconds);
  if (S.Tables > 0) t += ", slowest " + S.SlowestTable + " " + SecondsText(S.SlowestSeconds);
  if (S.Sessions > 1) t += ", logins waited for " + SecondsText(S.OpenSeconds);
  return t + ")";
}

}  // namespace

std::int64_t g_MaxExtractMB = 4096;

TExtractLimits ExtractLimits() {
  TExtractLimits L;
  L.MaxTotalBytes = static_cast<std::uint64_t>(g_MaxExtractMB > 0 ? g_MaxExtractMB : 1) << 20;
  return L;
}

std::string SecondsText(double Seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", Seconds < 0 ? 0.0 : Seconds);
  std::string s = buf;
  if (auto p = s.find('.'); p != std::string::npos) s[p] = ',';
  return s + " s";
}

TZederiLoad::TZederiLoad(std::int64_t pCodStruct, TLoadType pLoadType)
    : m_LoadType(pLoadType), m_DBType(g_PostgreSQL ? dbPG : dbOra), m_CodStruct(pCodStruct),
      m_ListSkemas(std::make_unique<pf::rtl::StringList>()) {
  if (m_LoadType == ltInstall) {
    m_Tip = 0;
    m_SkemaZederi = g_PostgreSQL ? "zadazivuz" : "ZADAZIVUZ";
  } else if (m_LoadType == ltVerLight) {
    m_Tip = 1;
  } else if (m_LoadType == ltLoad) {
    ReadStructRow();
  }
  m_FileUtils = std::make_unique<TFileUtils>();
  if (m_DBType == dbOra) Exec("SET ROLE DBA");
}

TZederiLoad::~TZederiLoad() {
  try {
    // The extracted members are not needed after the load; a link in the folder's place is never followed.
    if (m_Folder.isOpen()) {
      m_Folder.empty();
      pf::os::FolderHandle::removeIfEmpty(m_StructDir);
    }
  } catch (...) {
  }
}

void TZederiLoad::Exec(const std::string& Sql) { g_InstallConnection->ExecuteDirect(Sql, true); }

void TZederiLoad::ExecBlock(const std::string& Block) {
  Exec((m_DBType == dbPG ? "do $$ \n" + Block + " $$" : Block) + ";");
}

void TZederiLoad::ReadStructRow() {
  const std::string code = std::to_string(m_CodStruct);
  {
    TKalvDBSQLTable Q;
    Q.setConnection(g_InstallConnection);
    Q.setSql("SELECT CODSTRUCT, TIP, VERSIUNE, SKEMA, OBS, IMPLICIT, STARE FROM ZADAZIVUZ.STRUCT WHERE CODSTRUCT = '" +
             code + "' ORDER BY CODSTRUCT DESC");
    Q.open();
    Q.last();
    if (!Q.isEmpty()) {
      m_CodStruct = Q.fields(0)->asLargeInt();
      m_Tip = Q.fields(1)->asLargeInt();
      m_VerOld = Q.fields(2)->asFloat();
      m_SkemaZederi = Q.fields(3)->asString();
      m_ObsZederi = Q.fields(4)->asString();
      m_Implicit = Q.fields(5)->asLargeInt();
      m_Stare = Q.fields(6)->asLargeInt();
    }
  }
  if (m_Stare != 0) {
    m_OK = false;
    m_Refused = true;
    return;
  }
  // The schema of the row names objects in statements: only a plain name may do that.
  bool plain = true;
  for (char c : m_SkemaZederi)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#');
  if (!plain) {
    m_OK = false;
    m_Refused = true;
    ShowError(pf::rtl::format(Ml6->mlSchemaStructuriiSDinStructNuEsteUnNumeValidS.Text(), code, m_SkemaZederi));
    return;
  }
  ExecBlock("BEGIN \n  UPDATE ZADAZIVUZ.STRUCT SET STARE = 1 WHERE CODSTRUCT = " + std::to_string(m_CodStruct) +
            "; " + " COMMIT; " + "\n" + "END");
}

void TZederiLoad::WriteBookkeeping(bool Success) {
  const std::string code = std::to_string(m_CodStruct);
  if (m_DBType == dbPG) {
    // One statement each, the header's export time as a bound value: no text of the archive becomes SQL (inside
    // a code block a "$$" in it would end the block).
    pf::db::Params binds;
    binds.add("c", pf::db::ftLargeint).setAsLargeInt(m_CodStruct);
    if (Success) {
      binds.add("d", pf::db::ftString).setAsString(m_DataGen);
      g_InstallConnection->ExecuteSingle("UPDATE ZADAZIVUZ.STRUCT SET VERSIUNE = (SELECT version FROM " +
                                             m_SkemaZederi +
                                             ".version), EXP_TIME = TO_TIMESTAMP(:d, 'DD.MM.YYYY HH24:MI:SS'), "
                                             "IMP_TIME = Now(), STARE = 0 WHERE CODSTRUCT = :c",
                                         &binds);
    } else {
      g_InstallConnection->ExecuteSingle(
          "UPDATE ZADAZIVUZ.STRUCT SET VERSIUNE = 0, EXP_TIME = NULL, IMP_TIME = NULL, STARE = 3 WHERE CODSTRUCT = :c",
          &binds);
    }
    return;
  }
  if (Success) {
    // The export time comes from the archive's header: it is quoted by the driver, never spliced in as SQL.
    ExecBlock("BEGIN \n UPDATE ZADAZIVUZ.STRUCT \n SET \n  VERSIUNE = (SELECT version FROM " + m_SkemaZederi +
              ".version), " + "\n" + "  EXP_TIME = TO_TIMESTAMP(" +
              g_InstallConnection->driver().quoteLiteral(m_DataGen) + ", 'DD.MM.YYYY HH24:MI:SS'), " + "\n" +
              "  IMP_TIME = SYSTIMESTAMP, " + "\n" + "  STARE = 0 " + "\n" + " WHERE CODSTRUCT = " + code + "; " +
              "\n" + " COMMIT; " + "\n" + "END");
  } else {
    ExecBlock("BEGIN \n UPDATE ZADAZIVUZ.STRUCT \n SET \n  VERSIUNE = 0, \n  EXP_TIME = NULL, \n  IMP_TIME = NULL, \n  "
              "STARE = 3 \n WHERE CODSTRUCT = " + code + "; " + "\n" + " COMMIT; " + "\n" + "END");
  }
}

void TZederiLoad::ParseHeaderLine(const std::string& Line) {
  TArchiveHeader H;
  H.VerNew = m_VerNew;
  H.VerComp = m_VerComp;
  H.Tip = m_TipArhiva;
  H.Mod = m_ModArhiva;
  H.Data = m_DataGen;
  H.Sursa = m_SkemaSursa;
  H.ObjSplit = m_ObjSplitCount;
  ParseArchiveHeaderLine(H, Line);
  m_VerNew = H.VerNew;
  m_VerComp = H.VerComp;
  m_TipArhiva = H.Tip;
  m_ModArhiva = H.Mod;
  m_DataGen = H.Data;
  m_SkemaSursa = H.Sursa;
  m_ObjSplitCount = H.ObjSplit;
}

void TZederiLoad::IncarcaZederi() {
  if (!m_Prepared && !PrepareArchive()) return;
  LoadPrepared();
}

bool TZederiLoad::PrepareArchive() {
  m_Prepared = false;
  if (m_Refused) {
    m_OK = false;
    return false;
  }
  m_OK = true;
  if (m_VerOld > 0) {
    m_OK = AskYes(pf::rtl::format(Ml6->mlEsteDejaIncarcatZederiVsVreiSaIncarciAltulNou.Text(), DecimalCommaText(m_VerOld)),
                  Ml6->mlConfirmare.Text());
    if (!m_OK) return false;
  }
  std::string name, description;
  if (m_Tip == 0) {
    name = "Service.zip";
    description = "SERVICE";
  } else if (m_Tip == 1) {
    name = m_LoadType == ltVerLight ? "ZederiLight.zip" : "Zederi.zip";
    description = "ZEDERI";
  }
  if (g_PostgreSQL && !name.empty()) name = "PG" + name;
  const std::string folder = pf::os::dataDir();
  std::string file = folder + name;
  std::string pattern;
  for (char ch : name) pattern += ch == '.' ? std::string("*.") : std::string(1, ch);
  m_StructDir = folder + "KV_VERSTRUCT/";
  // before the archive is asked for: a folder left by a killed installer is no choice to offer there
  RemoveEndedExtractions(m_StructDir, [this](const std::string& Line) { Trace(Line); });

  if (!AskOpenFileName(description + "  |" + pattern, file)) {
    m_OK = false;
    return false;
  }
  const std::size_t slash = file.find_last_of("/\\");
  g_LastFileName = slash == std::string::npos ? file : file.substr(slash + 1);
  m_ZipDir = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  if (m_ZipDir.empty()) {
    Trace("path err ");
    m_OK = false;
    return false;
  }
  if (!Extract(file)) return false;
  const auto checksAt = Clock::now();
  if (!MembersPresent()) {
    m_Folder.empty();
    return false;
  }
  m_Timings.Checks += SecondsSince(checksAt);
  TraceStage("header and member checks", m_Timings.Checks);
  // Asked last: once the administrator says yes, nothing the archive holds can still be refused on this side.
  const std::string kind = m_Tip == 1 ? "zederi" : "service";
  if (!AskYes(pf::rtl::format(Ml6->mlVersiuneArhivaSContinuatiIncarcarea.Text(), kind + " : " + DecimalCommaText(m_VerNew)),
              Ml6->mlConfirmare.Text())) {
    m_OK = false;
    m_Folder.empty();
    return false;
  }
  // The question may stay open for long: what the extraction wrote must still be there, as it was.
  if (!MembersUnchanged()) return false;
  m_Prepared = true;
  return true;
}

bool TZederiLoad::MembersUnchanged() {
  try {
    m_Members.CheckUnchanged(m_Folder);
    return true;
  } catch (const EMemberRefused& E) {
    m_OK = false;
    Trace(E.what());
    ShowError(E.what());
    return false;
  }
}

void TZederiLoad::LoadPrepared() {
  if (!m_Prepared || !m_OK) {
    m_OK = false;
    return;
  }
  if (m_DBType == dbPG && m_LoadType == ltInstall) {
    CreateTargetSchema();
  } else if (m_LoadType == ltLoad) {
    if (m_SkemaZederi.empty()) ChooseTargetSchema();
    CreateTargetSchema();
  }
  if (!m_OK) return;
  if (m_LoadType == ltInstall) {
    MarkInstallRunning();
    m_MarkedRunning = true;
  }
  try {
    m_OK = m_LoadType == ltVerLight ? VerifyLight() : LoadStructure();
    if (m_OK && m_LoadType == ltInstall) {
      MarkInstallFinished();
      m_MarkedFinished = true;
    }
  } catch (const EMemberRefused& E) {
    // A member changed under the load: it was not read, and the load ends here as a failed one.
    m_OK = false;
    Trace(E.what());
    ShowError(E.what());
  } catch (...) {
    // A load that broke off is marked failed where the server still answers, never left as busy.
    m_OK = false;
    if (m_LoadType == ltLoad) {
      try {
        WriteBookkeeping(false);
      } catch (...) {
      }
    }
    throw;
  }
  if (m_LoadType == ltLoad) WriteBookkeeping(m_OK);
}

void TZederiLoad::TraceStage(const std::string& Stage, double Seconds, const std::string& More) {
  Trace("time " + Stage + ": " + SecondsText(Seconds) + (More.empty() ? std::string() : " " + More));
}

bool TZederiLoad::OpenStructDir() {
  try {
    // Made afresh for this run and for this user alone: nobody else can put a file in a member's place. Another
    // install from this folder (on another database) may be extracting or loading there: its folder stays whole, and
    // this run extracts into one of its own beside it.
    try {
      m_Folder = pf::os::FolderHandle::createPrivateHeld(m_StructDir, m_FolderLock);
    } catch (const pf::os::EFolderHeld& E) {
      Trace("KV_VERSTRUCT: " + std::string(E.what()));
      m_StructDir = NoSlash(m_StructDir) + "." + std::to_string(pf::os::currentPid()) + "/";
      m_Folder = pf::os::FolderHandle::createPrivateHeld(m_StructDir, m_FolderLock);
    }
    return true;
  } catch (const pf::rtl::EOSError& E) {
    m_OK = false;
    Trace("KV_VERSTRUCT: " + std::string(E.what()));
    std::error_code ec;
    if (fs::is_symlink(NoSlash(m_StructDir), ec))
      ShowError(pf::rtl::format(Ml6->mlFolderulSEsteOLegaturaSimbolica.Text(), NoSlash(m_StructDir)));
    else
      ShowError(WithCause(pf::rtl::format(Ml6->mlFolderulDeExtragereSNuPoateFiFolosit.Text(), NoSlash(m_StructDir)), E.what()));
    return false;
  }
}

bool TZederiLoad::Extract(const std::string& File) {
  // A link in place of the extraction folder would have its target emptied and written: refused untouched.
  if (!OpenStructDir()) return false;
  // The time the administrator takes to choose the archive counts in no stage.
  auto stageAt = Clock::now();
  const std::string invalid = Ml6->mlArhivaNuEsteValidaNuPotDetectaVersiunea.Text();
  const std::string bad = Ml6->mlAtentieZederiEronatFaRostDeUnZederiBun.Text();
  pf::zip::ZipReader zip;
  try {
    // Nothing of an earlier archive may be loaded in place of a member this one lacks.
    TFileUtils::DelFiles(m_Folder);
    m_Folder.empty();
    if (!zip.open(File)) {
      m_OK = false;
      Trace("decompress err: " + File);
      ShowError(WithCause(invalid, pf::rtl::format(Ml6->mlFisierulNuEsteOArhivaZipCitibilaS.Text(), zip.errorText())));
      return false;
    }
    for (const std::string& n : zip.entryNames())
      if (!SafeMemberName(n)) throw pf::zip::EZipUnsafeEntry(pf::rtl::format(Ml6->mlMembruNesigurS.Text(), n));
    std::vector<TArchiveMember> members;
    m_DataMembers = 0;
    for (const pf::zip::EntryInfo& e : zip.entries()) {
      if (e.encrypted) throw pf::zip::EZipError(pf::rtl::format(Ml6->mlMembrulSEsteCriptat.Text(), e.name));
      members.push_back({e.name, e.size, e.compressedSize});
      if (IsDataMemberName(e.name)) ++m_DataMembers;
    }
    // Refused before anything is written: an archive whose members claim to fill the disk. What they really
    // write is counted as they are written.
    const std::string tooBig = ExtractLimitProblem(members, ExtractLimits());
    if (!tooBig.empty()) throw pf::zip::EZipLimit(tooBig);
    const std::uint64_t limit = ExtractLimits().MaxTotalBytes;
    m_Members.Clear();
    if (zip.hasEntry("___Info___.dat")) m_Members.Record({zip.extractPinnedAt(m_Folder, "___Info___.dat", limit)});
    if (!HasMember("___Info___.dat")) {
      m_OK = false;
      ShowError(WithCause(invalid, pf::rtl::format(Ml6->mlLipsesteMembrulS.Text(), "___Info___.dat")));
      return false;
    }
    m_Timings.Extraction = SecondsSince(stageAt);
    stageAt = Clock::now();
    m_VerNew = -1;
    m_VerComp = 0;
    pf::rtl::StringList lines;
    lines.setText(MemberText("___Info___.dat"));
    try {
      for (int i = 0; i < lines.count(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ParseHeaderLine(line);
      }
    } catch (const EArchiveHeader& E) {
      m_OK = false;
      Trace("header err: " + std::string(E.what()));
      m_Folder.empty();
      ShowError(WithCause(invalid, pf::rtl::format(Ml6->mlValoareNecitibilaInInfoDatS.Text(), E.what())));
      return false;
    }
    if (m_VerNew <= 0) {
      m_OK = false;
      m_Folder.empty();
      ShowError(WithCause(invalid, Ml6->mlVersiuneLipsesteSauNuEstePozitiva.Text()));
      return false;
    }
    const bool known = m_ModArhiva == "TEXT" || m_ModArhiva == "XML" || m_ModArhiva == "SPLITXML" ||
                       m_ModArhiva == "LIGHT";
    if (m_LoadType == ltVerLight && m_ModArhiva != "LIGHT") {
      m_OK = false;
      m_Folder.empty();
      ShowError(WithCause(pf::rtl::format(Ml6->mlArhivaNuEsteValidaTipAcceptatS.Text(), "LIGHT"),
                          pf::rtl::format(Ml6->mlModulCititDinArhivaS.Text(), m_ModArhiva)));
      return false;
    }
    if ((m_LoadType != ltVerLight && m_ModArhiva == "LIGHT") || !known) {
      // An unknown mode would skip the member check and the install call and still end in success.
      m_OK = false;
      m_Folder.empty();
      const std::string t = pf::rtl::format(Ml6->mlArhivaNuEsteValidaTipuriAcceptateSS.Text(), "TEXT, XML", "SPLITXML");
      ShowError(WithCause(t, pf::rtl::format(Ml6->mlModulCititDinArhivaS.Text(), m_ModArhiva)));
      return false;
    }
    if (m_ModArhiva == "SPLITXML" && m_ObjSplitCount < 1) {
      m_OK = false;
      m_Folder.empty();
      ShowError(WithCause(bad, Ml6->mlObjsplitLipsestePentruOArhivaSplitxml.Text()));
      return false;
    }
    if (m_ModArhiva == "TEXT" && m_LoadType == ltInstall) {
      m_OK = false;
      m_Folder.empty();
      ShowError(WithCause(bad, Ml6->mlOArhivaTextNuPoateFiFolositaLaInstalare.Text()));
      return false;
    }
    m_Timings.Checks = SecondsSince(stageAt);
    stageAt = Clock::now();
    m_Members.Record(zip.extractAllPinnedAt(m_Folder, limit));
    m_Timings.Extraction += SecondsSince(stageAt);
    Trace("decompress OK");
    TraceStage("extraction", m_Timings.Extraction);
  } catch (const pf::zip::EZipUnsafeEntry& E) {
    m_OK = false;
    Trace("decompress err: " + File);
    m_Folder.empty();
    ShowError(WithCause(bad, pf::rtl::format(Ml6->mlArhivaContineMembriCuCaleNesiguraS.Text(), E.what())));
    return false;
  } catch (const pf::zip::EZipSizeMismatch& E) {
    // The archive lies about a member's size: that leads, the advice to get a sound archive follows.
    m_OK = false;
    Trace("decompress err: " + File + ": " + E.what());
    m_Folder.empty();
    ShowError(WithCause(pf::rtl::format(Ml6->mlMembrulSContineMaiMultDecatCeiSOctetiDeclarati.Text(), E.member(),
                                        std::to_string(E.declaredSize())),
                        bad));
    return false;
  } catch (const pf::zip::EZipLimit& E) {
    m_OK = false;
    Trace("decompress err: " + File);
    m_Folder.empty();
    ShowError(WithCause(bad, pf::rtl::format(Ml6->mlArhivaDepasesteLimitaDeExtragereS.Text(), E.what())));
    return false;
  } catch (const pf::zip::EZipWriteError& E) {
    // The folder refused the write: the archive may well be sound, so nothing here blames it.
    m_OK = false;
    Trace("decompress err: " + File + ": " + E.what());
    try {
      m_Folder.empty();
    } catch (...) {
    }
    const std::string folder = NoSlash(m_StructDir);
    ShowError(WithCause(E.diskFull()
                            ? pf::rtl::format(Ml6->mlNuMaiEsteLocPeDiscPentruFolderulDeExtragereS.Text(), folder)
                            : pf::rtl::format(Ml6->mlInFolderulDeExtragereSNuSePoateScrie.Text(), folder),
                        E.what()));
    return false;
  } catch (const std::exception& E) {
    m_OK = false;
    Trace("decompress err: " + File);
    try {
      m_Folder.empty();
    } catch (...) {
    }
    ShowError(WithCause(bad, pf::rtl::format(Ml6->mlArhivaNuPoateFiExtrasaS.Text(), E.what())));
    return false;
  }
  return true;
}

bool TZederiLoad::MembersPresent() {
  std::vector<std::string> needed;
  if (m_ModArhiva == "TEXT") {
    for (int t = 0; t < 14; ++t) needed.push_back(g_ObjectTypes[t] + ".txt");
    needed.push_back("hash_date.xml");
    needed.push_back("hash_obj.xml");
  } else if (m_ModArhiva == "XML") {
    needed = {"hash_date.xml", "objects.xml"};
  } else if (m_ModArhiva == "SPLITXML") {
    needed.push_back("hash_date.xml");
    for (int i = 1; i <= m_ObjSplitCount; ++i) needed.push_back("objects_" + std::to_string(i) + ".xml");
  }
  for (const std::string& n : needed) {
    if (HasMember(n)) continue;
    m_OK = false;
    ShowError(WithCause(Ml6->mlAtentieZederiEronatFaRostDeUnZederiBun.Text(), pf::rtl::format(Ml6->mlLipsesteMembrulS.Text(), n)));
    return false;
  }
  return true;
}

// The administration schema carries the installer's own mark while an install runs and once it finished; a
// schema marked running was left by an install that never reached its end.
const char* const kMarkRunning = "kvz-install running since ";
const char* const kMarkFinished = "kvz-install finished ";

TInstallMarkInfo ReadInstallMark() {
  TInstallMarkInfo M;
  std::string text;
  if (g_PostgreSQL) {
    pf::db::ResultSet R = g_InstallConnection->ExecuteSingle(
        "SELECT coalesce(obj_description(oid, 'pg_namespace'), '') FROM pg_catalog.pg_namespace "
        "WHERE nspname = 'zadazivuz'");
    if (R.rows.empty()) return M;
    M.SchemaExists = true;
    text = R.rows[0][0] ? *R.rows[0][0] : std::string();
    pf::db::ResultSet Objects = g_InstallConnection->ExecuteSingle(
        "SELECT (SELECT count(*) FROM pg_catalog.pg_class c WHERE c.relnamespace = n.oid) + "
        "(SELECT count(*) FROM pg_catalog.pg_proc p WHERE p.pronamespace = n.oid) + "
        "(SELECT count(*) FROM pg_catalog.pg_type t WHERE t.typnamespace = n.oid) "
        "FROM pg_catalog.pg_namespace n WHERE n.nspname = 'zadazivuz'");
    M.Empty = !Objects.rows.empty() && Objects.rows[0][0] && *Objects.rows[0][0] == "0";
  } else {
    pf::db::ResultSet T = g_InstallConnection->ExecuteSingle(
        "SELECT COUNT(1) FROM ALL_TABLES WHERE OWNER = 'ZADAZIVUZ' AND TABLE_NAME = 'KVZ_INSTALARE'");
    if (T.rows.empty() || !T.rows[0][0] || *T.rows[0][0] == "0") return M;
    M.SchemaExists = true;
    pf::db::ResultSet R = g_InstallConnection->ExecuteSingle("SELECT MARCA FROM ZADAZIVUZ.KVZ_INSTALARE");
    if (!R.rows.empty() && R.rows[0][0]) text = *R.rows[0][0];
  }
  if (text.rfind(kMarkRunning, 0) == 0) {
    M.State = TInstallMark::Running;
    M.Since = text.substr(std::string(kMarkRunning).size());
  } else if (text.rfind(kMarkFinished, 0) == 0) {
    M.State = TInstallMark::Finished;
    M.Since = text.substr(std::string(kMarkFinished).size());
  }
  return M;
}

namespace {

// The start second this session put beside the guard it holds; none while it holds no guard.
std::optional<std::string> g_GuardSince;
// The guard held is the Oracle one: the session's module, not a lock.
bool g_GuardOnOracle = false;

// On Oracle an installing session names itself in its module, and its start (seconds since 1970, UTC, on the
// server's clock) in its client information; every administrator's session sees both in the session list, and they
// leave it with the session.
const char* const kOraInstallModule = "kvz-install";
const char* const kOraInstallInfo = "kvz-install since ";

std::string Cell(const pf::db::ResultSet& R, std::size_t Column) {
  return R.rows.empty() || !R.rows[0][Column] ? std::string() : *R.rows[0][Column];
}

// The session holding the guard and what it put beside it; false when none holds it (any more).
bool ReadRunningInstall(TRunningInstall& Running) {
  const std::string guard = std::to_string(kInstallGuardKey), since = std::to_string(kInstallSinceKey);
  pf::db::ResultSet R = g_InstallConnection->ExecuteSingle(
      "SELECT a.pid::text, a.usename::text, host(a.client_addr), a.application_name, s.objid::bigint::text "
      "FROM pg_catalog.pg_locks g JOIN pg_catalog.pg_stat_activity a ON a.pid = g.pid "
      "LEFT JOIN pg_catalog.pg_locks s ON s.pid = g.pid AND s.locktype = 'advisory' AND s.classid = " + since +
      " AND s.objsubid = 2 AND s.granted "
      "WHERE g.locktype = 'advisory' AND g.classid = " + guard + " AND g.objid = 0 AND g.objsubid = 2 AND g.granted "
      "AND g.database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = current_database()) LIMIT 1");
  if (R.rows.empty()) return false;
  Running = {Cell(R, 0), Cell(R, 1), Cell(R, 2), Cell(R, 3), "?"};
  // The lock's second number is the start modulo 2^32: seconds since 1970 until the year 2106.
  if (const std::string s = Cell(R, 4); !s.empty()) Running.Since = LocalTimeText(static_cast<std::time_t>(std::stoll(s)));
  return true;
}

// Another live session, on any instance, that carries the install module; false when there is none. A session killed
// or ended for idling stays in the list until its client notices, but installs nothing more.
bool ReadRunningOracleInstall(TRunningInstall& Running) {
  pf::db::ResultSet R = g_InstallConnection->ExecuteSingle(
      std::string("SELECT SID || ',' || SERIAL# || CASE WHEN INST_ID <> TO_NUMBER(SYS_CONTEXT('USERENV', 'INSTANCE')) "
                  "THEN ',@' || INST_ID END, USERNAME, MACHINE, PROGRAM, CLIENT_INFO FROM GV$SESSION "
                  "WHERE MODULE = '") +
      kOraInstallModule +
      "' AND STATUS NOT IN ('KILLED', 'SNIPED') AND NOT (INST_ID = TO_NUMBER(SYS_CONTEXT('USERENV', 'INSTANCE')) "
      "AND SID = TO_NUMBER(SYS_CONTEXT('USERENV', 'SID'))) AND ROWNUM = 1");
  if (R.rows.empty()) return false;
  Running = {Cell(R, 0), Cell(R, 1), Cell(R, 2), Cell(R, 3), "?"};
  const std::string info = Cell(R, 4), prefix = kOraInstallInfo;
  if (info.rfind(prefix, 0) == 0 && info.size() > prefix.size() && info.size() - prefix.size() <= 12 &&
      info.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
    Running.Since = LocalTimeText(static_cast<std::time_t>(std::stoll(info.substr(prefix.size()))));
  return true;
}

// The module is set before the look: of two installers starting together each then sees the other, and both
// refuse rather than both going on.
bool TakeOracleInstallGuard(TRunningInstall& Running) {
  g_InstallConnection->ExecuteSingle(
      std::string("DECLARE s VARCHAR2(20); BEGIN SELECT TO_CHAR(ROUND((CAST(SYS_EXTRACT_UTC(SYSTIMESTAMP) AS DATE) - "
                  "DATE '1970-01-01') * 86400)) INTO s FROM DUAL; DBMS_APPLICATION_INFO.SET_MODULE('") +
      kOraInstallModule + "', NULL); DBMS_APPLICATION_INFO.SET_CLIENT_INFO('" + kOraInstallInfo + "' || s); END;");
  g_GuardSince = std::string();
  g_GuardOnOracle = true;
  if (!ReadRunningOracleInstall(Running)) return true;
  ReleaseInstallGuard();
  return false;
}

}  // namespace

bool TakeInstallGuard(TRunningInstall& Running) {
  ReleaseInstallGuard();
  if (!g_PostgreSQL) return TakeOracleInstallGuard(Running);
  const std::string guard = std::to_string(kInstallGuardKey), since = std::to_string(kInstallSinceKey);
  // The holder may end between the try and the look at who holds it: then the guard is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    pf::db::ResultSet G =
        g_InstallConnection->ExecuteSingle("SELECT pg_try_advisory_lock(" + guard + ", 0)::text");
    if (Cell(G, 0) == "true") {
      // The lock's numbers are 32-bit: the start second goes in modulo 2^32, as the lock list shows it back.
      pf::db::ResultSet S = g_InstallConnection->ExecuteSingle(
          "SELECT v::text, pg_try_advisory_lock(" + since + ", v)::text FROM (SELECT ((extract(epoch FROM now())"
          "::bigint + 2147483648) % 4294967296 - 2147483648)::int4 AS v) t");
      g_GuardSince = Cell(S, 0);
      return true;
    }
    if (ReadRunningInstall(Running)) return false;
  }
  Running = {"?", "?", "?", "?", "?"};
  return false;
}

void ReleaseInstallGuard() {
  if (!g_GuardSince) return;
  const std::string since = *g_GuardSince;
  g_GuardSince.reset();
  // A session lost meanwhile took its locks, or its module, with it.
  try {
    if (g_GuardOnOracle) {
      g_GuardOnOracle = false;
      g_InstallConnection->ExecuteSingle(
          "BEGIN DBMS_APPLICATION_INFO.SET_MODULE(NULL, NULL); DBMS_APPLICATION_INFO.SET_CLIENT_INFO(NULL); END;");
      return;
    }
    g_InstallConnection->ExecuteSingle("SELECT pg_advisory_unlock(" + std::to_string(kInstallSinceKey) + ", " +
                                       (since.empty() ? std::string("0") : since) + "), pg_advisory_unlock(" +
                                       std::to_string(kInstallGuardKey) + ", 0)");
  } catch (...) {
  }
}

void TZederiLoad::MarkInstallRunning() {
  const std::string mark = kMarkRunning + Now();
  if (m_DBType == dbPG) {
    Exec("COMMENT ON SCHEMA zadazivuz IS " + g_InstallConnection->driver().quoteLiteral(mark));
    return;
  }
  ExecBlock("BEGIN \n  EXECUTE IMMEDIATE 'CREATE TABLE ZADAZIVUZ.KVZ_INSTALARE (MARCA VARCHAR2(80))'; \n"
            "EXCEPTION WHEN OTHERS THEN IF SQLCODE <> -955 THEN RAISE; END IF; \nEND");
  ExecBlock("BEGIN \n  DELETE FROM ZADAZIVUZ.KVZ_INSTALARE; \n  INSERT INTO ZADAZIVUZ.KVZ_INSTALARE (MARCA) VALUES (" +
            g_InstallConnection->driver().quoteLiteral(mark) + "); \n  COMMIT; \nEND");
}

void TZederiLoad::MarkInstallFinished() {
  const std::string mark = kMarkFinished + Now();
  if (m_DBType == dbPG) {
    Exec("COMMENT ON SCHEMA zadazivuz IS " + g_InstallConnection->driver().quoteLiteral(mark));
    return;
  }
  ExecBlock("BEGIN \n  UPDATE ZADAZIVUZ.KVZ_INSTALARE SET MARCA = " + g_InstallConnection->driver().quoteLiteral(mark) +
            "; \n  COMMIT; \nEND");
}

void TZederiLoad::ChooseTargetSchema() {
  std::string base = m_Tip == 1 ? "SRC$FIRME" : "SRC$KVADM";
  if (m_DBType == dbPG)
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int n = 0;; ++n) {
    const std::string name = n == 0 ? base : base + "$" + std::to_string(n);
    TKalvDBSQLTable Q;
    Q.setConnection(g_InstallConnection);
    Q.setSql(m_DBType == dbPG
                 ? "SELECT Count(1) FROM information_schema.schemata WHERE schema_name = '" + name + "'"
                 : "SELECT Count(1) FROM all_users WHERE USERNAME = '" + name + "'");
    Q.open();
    if (!Q.eof() && Q.fields(0)->asInteger() == 0) {
      m_SkemaZederi = name;
      break;
    }
  }
  m_NewZederi = true;
}

void TZederiLoad::CreateTargetSchema() {
  const std::string& s = m_SkemaZederi;
  const std::string code = std::to_string(m_CodStruct);
  if (m_DBType == dbOra) {
    if (m_NewZederi) {
      // The schema's own password is never needed again: nobody logs in as a reference schema.
      g_InstallConnection->ExecuteDirect("CREATE USER " + s + " PROFILE \"DEFAULT\" IDENTIFIED BY \"" +
                                         GenerateRandomPassword() +
                                         "\" DEFAULT TABLESPACE KVDATA TEMPORARY TABLESPACE KALVDB_TEMP ACCOUNT UNLOCK");
      g_InstallConnection->ExecuteDirect("GRANT KALVROLE_SYS TO " + s);
      g_InstallConnection->ExecuteDirect("GRANT UNLIMITED TABLESPACE TO " + s);
      g_InstallConnection->ExecuteDirect("GRANT CREATE ANY TABLE, DROP ANY TABLE, ALTER ANY TABLE TO " + s);
    }
    if (m_LoadType == ltLoad)
      g_InstallConnection->ExecuteDirect("BEGIN UPDATE STRUCT SET VERSIUNE = -1, SKEMA = '" + s +
                                         "' WHERE CODSTRUCT = " + code + "; END;");
    return;
  }
  if (m_NewZederi || m_LoadType == ltInstall) Exec("CREATE SCHEMA " + s + " AUTHORIZATION kalvadmin");
  if (m_LoadType == ltLoad) {
    pf::db::Params binds;
    binds.add("s", pf::db::ftString).setAsString(s);
    binds.add("c", pf::db::ftLargeint).setAsLargeInt(m_CodStruct);
    g_InstallConnection->ExecuteSingle("UPDATE ZADAZIVUZ.STRUCT SET VERSIUNE = -1, SKEMA = :s WHERE CODSTRUCT = :c",
                                       &binds);
  }
}

bool TZederiLoad::VerifyLight() {
  m_ErrDir = pf::os::programDir() + m_SkemaZederi;
  InitProgres("FIRMA", 0, m_ListSkemas->count(), " ");
  for (int i = 0; i < m_ListSkemas->count(); ++i) {
    StepOrStop();
    m_SkemaZederi = (*m_ListSkemas)[i];
    m_VerOld = GetSchemaVersion(m_SkemaZederi);
    Trace("Verificare light : " + m_SkemaZederi);
    if (m_VerOld != m_VerComp) {
      Trace("versiune incompatibila : " + DecimalCommaText(m_VerOld) + " <> " + DecimalCommaText(m_VerComp));
      continue;
    }
    for (int t = 6; t <= 12; ++t) LoadObjectScripts(m_StructDir, m_SkemaZederi, t, false, &m_Members);
  }
  return true;
}

bool TZederiLoad::LoadStructure() { return m_DBType == dbOra ? LoadOracle() : LoadPostgres(); }

// ---- Oracle --------------------------------------------------------------------------------------------------

void TZederiLoad::LoadXmlOracle(const std::string& FileName, const std::string& ContentName) {
  if (!HasMember(FileName)) return;
  pf::db::StoredProc P;
  P.setConnection(g_InstallConnection);
  P.setPackageName(m_SkemaZederi + ".INCARCARE_STRUCT");
  P.setStoredProcName("INCARCA_XML");
  P.prepare();
  P.params()[0].setAsString(ContentName);
  P.params()[1].setAsMemo(pf::rtl::cp1250ToUtf8(pf::rtl::utf8ToCp1250(MemberText(FileName))));
  RunCallServingMessages(*g_InstallConnection, [&] { P.execProc(); });
}

bool TZederiLoad::DataLoadedOk() {
  pf::db::StoredProc P;
  P.setConnection(g_InstallConnection);
  P.setPackageName(m_SkemaZederi + ".INCARCARE_STRUCT");
  P.setStoredProcName("DATE_INCARCATE_OK");
  P.prepare();
  P.execProc();
  return P.params()[0].asInteger() == 1;
}

bool TZederiLoad::LoadOracle() {
  const std::string s = m_SkemaZederi;
  m_ErrDir = pf::os::programDir() + s;
  auto stageAt = Clock::now();
  InitProgres("SQL", 0, 10, " ");
  StepOrStop();
  for (auto [file, type] : {std::pair<const char*, int>{"INCARCARE_STRUCT.PLS", 8}, {"INCARCARE_STRUCT.PLB", 11}}) {
    if (HasMember(file)) {
      std::string text = MemberText(file);
      QualifyDdl(text, s, type);
      Exec(text);
    }
    StepOrStop();
  }
  Exec("BEGIN " + s + ".INCARCARE_STRUCT.INCEPE_INCARCARE; END;");
  StepOrStop();
  LoadXmlOracle("objects.xml", "OBJECTS_DDL");
  StepOrStop();
  LoadXmlOracle("hash_date.xml", "DATE_HASH");
  StepOrStop();
  Exec("BEGIN " + s + ".INCARCARE_STRUCT.STERGE_TABELE; END;");
  StepOrStop();
  Exec("BEGIN " + s + ".INCARCARE_STRUCT.CREARE_TABELE; END;");
  StepOrStop();
  Exec("BEGIN " + s + ".INCARCARE_STRUCT.GOLESTE_TABELE; END;");
  std::vector<std::string> names;
  {
    TKalvDBSQLTable Q;
    Q.setConnection(g_InstallConnection);
    Q.setSql("SELECT DN.NAME FROM " + s + ".DATE_HASH DN LEFT JOIN " + s +
             ".DATE_OLDH D ON DN.NAME = D.NAME AND DN.HASHVAL <> D.HASHVAL WHERE D.NAME IS NULL");
    Q.open();
    for (Q.first(); !Q.eof(); Q.next()) names.push_back(Q.fieldByName("NAME").asString());
  }
  m_Timings.Definitions = SecondsSince(stageAt);
  TraceStage("definitions", m_Timings.Definitions);
  stageAt = Clock::now();
  for (const std::string& n : names) {
    if (!IsPlainName(n) || !HasMember("Date/" + n + ".xml")) continue;
    const auto tableAt = Clock::now();
    LoadXmlOracle("Date/" + n + ".xml", n);
    m_Timings.DataTables.Add(n, SecondsSince(tableAt));
  }
  m_Timings.Data = SecondsSince(stageAt);
  TraceStage("data members", m_Timings.Data, DataStatsText(m_Timings.DataTables));
  StepOrStop();
  stageAt = Clock::now();
  Exec("BEGIN " + s + ".INCARCARE_STRUCT.TERMINA_INCARCARE; END;");
  const bool ok = DataLoadedOk();
  if (ok && m_ModArhiva == "XML" && m_LoadType == ltInstall) Exec("BEGIN " + s + ".INCARCARE_STRUCT.INSTAL_ZADAZIVUZ; END;");
  m_Timings.FinalVerification = SecondsSince(stageAt);
  TraceStage("final verification", m_Timings.FinalVerification);
  return ok;
}

// ---- PostgreSQL ----------------------------------------------------------------------------------------------

void TZederiLoad::DropRoutine(const std::string& Name, bool IsFunction) {
  const std::string word = IsFunction ? "FUNCTION" : "PROCEDURE";
  const std::string letter = IsFunction ? "f" : "p";
  std::vector<std::string> drops;
  {
    TKalvDBSQLTable Q;
    Q.setConnection(g_InstallConnection);
    Q.setSingleStatement(true);
    Q.setSql("SELECT format('DROP %s %I.%I(%s);', '" + word +
             "', n.nspname, p.proname, pg_catalog.pg_get_function_identity_arguments(p.oid)) AS drop_sql \n"
             "FROM   pg_catalog.pg_proc p INNER JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace \n"
             "WHERE  n.nspname = :s AND  p.proname = :n AND  p.prokind = '" + letter + "'");
    Q.paramByName("s").setAsString(m_SkemaZederi);
    Q.paramByName("n").setAsString(Name);
    Q.open();
    for (Q.first(); !Q.eof(); Q.next()) drops.push_back(Q.fieldByName("drop_sql").asString());
  }
  for (const std::string& d : drops) Exec(d);
}

void TZederiLoad::RunRoutineFile(const std::string& FileName, int ObjectType) {
  if (!HasMember(FileName)) return;
  std::string text = MemberText(FileName);
  QualifyDdl(text, m_SkemaZederi, ObjectType);
  Exec(text);
}

void TZederiLoad::LoadXmlPostgres(const std::string& FileName, const std::string& ContentName, int Part) {
  if (!HasMember(FileName)) return;
  LoadXmlMember(*g_InstallConnection, m_SkemaZederi, MemberText(FileName), ContentName, Part);
}

std::unique_ptr<TTableLoadPool> TZederiLoad::StartLoadPool() {
  const unsigned cores = std::thread::hardware_concurrency();
  const int wanted = LoadSessionsSetting(ReadIniBesideExe("DB", "LoadSessions", "", g_ConnIniName), cores);
  if (wanted <= 1) return nullptr;
  // The tables are known only once the hash list is in; Run uses no more sessions than there are tables.
  // No more logins than the archive has data members: each session loads whole tables.
  const int sessions = LoadPoolSize(wanted, ServerFreeConnections(*g_InstallConnection),
                                    static_cast<std::size_t>(std::max(m_DataMembers, 0)));
  if (sessions <= 1) return nullptr;
  return std::make_unique<TTableLoadPool>(*g_InstallConnection, m_SkemaZederi, sessions);
}

void TZederiLoad::LoadDataPostgres(const std::vector<std::string>& Names, TTableLoadPool* Pool) {
  std::vector<TTableMember> tables;
  for (const std::string& n : Names)
    if (IsPlainName(n) && HasMember("Date/" + n + ".xml"))
      tables.push_back({n, n + ".xml", m_Members.Stamp("Date/" + n + ".xml")});
  // Opened once, never through a link: every data member is read through it.
  pf::os::FolderHandle data;
  if (!tables.empty()) data = OpenMemberFolder(m_Folder, "Date");
  if (Pool && tables.size() > 1) {
    const auto openAt = Clock::now();
    const int ready = Pool->Connected();
    const double opened = SecondsSince(openAt);
    if (ready > 1) {
      m_Timings.DataTables = Pool->Run(data, tables);
      m_Timings.DataTables.OpenSeconds = opened;
      return;
    }
  }
  InitProgres(Ml6->mlIncarcareDateTabele.Text(), 0, static_cast<int>(tables.size()), " ");
  for (const TTableMember& t : tables) {
    StepOrStop();
    const auto tableAt = Clock::now();
    LoadXmlMember(*g_InstallConnection, m_SkemaZederi, ReadTableMember(data, t), t.Name, 1);
    m_Timings.DataTables.Add(t.Name, SecondsSince(tableAt));
  }
}

bool TZederiLoad::LoadPostgres() {
  const std::string s = m_SkemaZederi;
  m_ErrDir = pf::os::programDir() + s;
  auto stageAt = Clock::now();
  // The pool's logins go on while the definitions are created.
  std::unique_ptr<TTableLoadPool> pool = StartLoadPool();
  const bool split = m_ModArhiva == "SPLITXML";
  InitProgres(Ml6->mlCreareDefinitiiObiecte.Text(), 0, 8 + (split ? m_ObjSplitCount : 1), " ");
  DropRoutine("fnc_load_tab_from_xml", true);
  StepOrStop();
  RunRoutineFile("fnc_load_tab_from_xml.fnc", 10);
  RunRoutineFile("prc_load_struct_pas1.prc", 9);
  RunRoutineFile("prc_load_struct_pas2.prc", 9);
  StepOrStop();
  Exec("CALL " + s + ".prc_load_struct_pas1 ('" + s + "');");
  StepOrStop();
  if (!split) {
    LoadXmlPostgres("objects.xml", "objects_ddl", 1);
    StepOrStop();
  } else {
    for (int i = 1; i <= m_ObjSplitCount; ++i) {
      LoadXmlPostgres("objects_" + std::to_string(i) + ".xml", "objects_ddl", i);
      StepOrStop();
    }
  }
  LoadXmlPostgres("public.xml", "public_ddl", 1);
  StepOrStop();
  Exec("CALL " + s + ".prc_load_struct_pas2 ('" + s + "');");
  StepOrStop();
  LoadXmlPostgres("hash_date.xml", "date_hash", 1);
  StepOrStop();
  std::vector<std::string> names;
  {
    TKalvDBSQLTable Q;
    Q.setConnection(g_InstallConnection);
    Q.setSql("SELECT obj_name FROM " + s + ".DATE_HASH WHERE obj_linecount > 0");
    Q.open();
    for (Q.first(); !Q.eof(); Q.next()) names.push_back(Q.fieldByName("obj_name").asString());
  }
  m_Timings.Definitions = SecondsSince(stageAt);
  TraceStage("definitions", m_Timings.Definitions);
  StopIfCancelled();
  stageAt = Clock::now();
  LoadDataPostgres(names, pool.get());
  pool.reset();
  m_Timings.Data = SecondsSince(stageAt);
  TraceStage("data members", m_Timings.Data, DataStatsText(m_Timings.DataTables));
  stageAt = Clock::now();
  if (!LoadedSchemaSound()) return false;
  if (m_ModArhiva == "XML" && m_LoadType == ltInstall) Exec("CALL zadazivuz.prc_instal();");
  m_Timings.FinalVerification = SecondsSince(stageAt);
  TraceStage("final verification", m_Timings.FinalVerification);
  return true;
}

bool TZederiLoad::LoadedSchemaSound() {
  pf::db::Params schema;
  schema.add("s", pf::db::ftString).setAsString(m_SkemaZederi);
  // Every table of the data hash list got all its rows (a missing data member leaves it short).
  std::vector<std::string> faults;
  {
    pf::db::ResultSet R = g_InstallConnection->ExecuteSingle(
        "SELECT format('SELECT obj_name FROM %I.date_hash WHERE obj_linecount > 0 AND obj_loaded IS DISTINCT FROM "
        "obj_linecount ORDER BY obj_name', CAST(:s AS text))",
        &schema);
    if (!R.rows.empty() && R.rows[0][0]) {
      pf::db::ResultSet Short = g_InstallConnection->ExecuteSingle(*R.rows[0][0]);
      for (const auto& row : Short.rows)
        if (row[0]) faults.push_back(pf::rtl::format(Ml6->mlDateleTabeleiSLipsescSauSuntIncomplete.Text(), *row[0]));
    }
  }
  // Rows went in without foreign-key checks: every foreign key is checked now, one query per key.
  pf::db::ResultSet Checks = g_InstallConnection->ExecuteSingle(
      "SELECT c.conname::text, format('SELECT 1 FROM %s ch WHERE %s AND NOT EXISTS (SELECT 1 FROM %s pa WHERE %s) "
      "LIMIT 1', c.conrelid::regclass, "
      "(SELECT string_agg(format('ch.%I IS NOT NULL', a.attname), ' AND ') FROM unnest(c.conkey) k(n) "
      "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.n), c.confrelid::regclass, "
      "(SELECT string_agg(format('pa.%I = ch.%I', pa.attname, ca.attname), ' AND ') "
      "FROM unnest(c.conkey, c.confkey) k(cn, pn) "
      "JOIN pg_catalog.pg_attribute ca ON ca.attrelid = c.conrelid AND ca.attnum = k.cn "
      "JOIN pg_catalog.pg_attribute pa ON pa.attrelid = c.confrelid AND pa.attnum = k.pn)) "
      "FROM pg_catalog.pg_constraint c JOIN pg_catalog.pg_namespace n ON n.oid = c.connamespace "
      "WHERE c.contype = 'f' AND n.nspname = :s ORDER BY 1",
      &schema);
  for (const auto& row : Checks.rows) {
    if (!row[0] || !row[1]) continue;
    if (!g_InstallConnection->ExecuteSingle(*row[1]).rows.empty())
      faults.push_back(pf::rtl::format(Ml6->mlCheiaExternaSNuEsteRespectataDeDateleIncarcate.Text(), *row[0]));
  }
  if (faults.empty()) return true;
  std::string text = pf::rtl::format(Ml6->mlIncarcareaStructuriiSNuEsteCompleta.Text(), m_SkemaZederi);
  for (const std::string& f : faults) text += "\n - " + f;
  Trace(text);
  ShowError(text);
  return false;
}
