#include "installer/InitInstall.h"

#include <filesystem>
#include <memory>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvErrors.h"
#include "dialogs/DialogForms.h"
#include "grid/SelCol.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvMessage.h"
#include "installer/FileUtils.h"
#include "installer/LoginInstallFrm.h"
#include "installer/MainInstallFrm.h"
#include "pf/db/drivers/ora.h"
#include "installer/PasswConfirmFrm.h"
#include "installer/ZederiLoad.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/os/process.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "pf/ui/application.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvHolderForm.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvTranslate.h"
#include "services/KalvUtils.h"
#include "services/KalvTradText.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "startup/FrameworkStart.h"
#include "theme/KalvImageSource.h"

std::string g_OraOdbcDSN;
std::string g_OraOdbcDriver;
std::string g_DBParamsProblem;

namespace {
std::string SettingRefused(const std::string& Key, const std::string& Why) {
  return pf::rtl::format(Ml6->mlDbparamsValoareaCheiiSNuPoateFiFolositaS.Text(), Key, Why);
}

// Mesaje keeps the stack's files from run to run, and the program's folder may be one others can write in: it is
// made when missing and used only as this user's own folder, no link, and none another user may write in. One that is
// not is refused by name; one that cannot be made is told when the stack saves into it.
void MakeSureMessagesFolderExists() {
  const std::string folder = pf::os::dataDir() + "Mesaje";
  try {
    pf::os::FolderHandle::openOwn(folder, true);
  } catch (const pf::rtl::EOSError& E) {
    std::error_code ec;
    if (std::filesystem::is_symlink(folder, ec))
      ShowKalvMessage(pf::rtl::format(Ml6->mlFolderulSEsteOLegaturaSimbolica.Text(), folder), Ml->mlEroare.Text(),
                      mtError, MsgBtn(mbOK), mbOK);
    else if (std::filesystem::is_directory(folder, ec))
      ShowKalvMessage(pf::rtl::format(Ml6->mlFolderulSNuPoateFiFolositNuSeScrieNimicInEl.Text(), folder) + "\n" +
                          E.what(),
                      Ml->mlEroare.Text(), mtError, MsgBtn(mbOK), mbOK);
  }
}
}  // namespace

bool ReadDBParams(const std::string& Path) {
  TKalvIniFile ini(Path);
  // "1" is PostgreSQL; "0", empty or missing is Oracle. Anything else is a typing error that must not quietly
  // take the Oracle road.
  const std::string postgres = ini.readString("DB", "POSTGRES", "0");
  g_PostgreSQL = postgres == "1";
  // Without the key the application user keeps the password the install flow always gave it: its own name.
  g_AppUserPassword = ini.readString("DB", "AppUserPassword", "KVZAPPUSER");
  g_OraOdbcDSN = g_PostgreSQL ? std::string() : ini.readString("ORACLE", pf::db::kOraOdbcDsnKey, "");
  g_OraOdbcDriver = g_PostgreSQL ? std::string() : ini.readString("ORACLE", pf::db::kOraOdbcDriverKey, "");
  g_DBParamsProblem.clear();
  if (postgres != "1" && postgres != "0" && !postgres.empty())
    g_DBParamsProblem = SettingRefused("[DB] POSTGRES", Ml6->mlSeAsteapta1PostgresqlSau0Oracle.Text());
  auto number = [&](const char* Key, int Default) {
    const std::string v = ini.readString("DB", Key, std::to_string(Default));
    bool ok = !v.empty() && v.size() <= 6;
    for (char c : v) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    if (ok) return std::stoi(v);
    if (g_DBParamsProblem.empty())
      g_DBParamsProblem = SettingRefused(std::string("[DB] ") + Key, Ml6->mlSeAsteaptaUnNumarIntregPozitiv.Text());
    return Default;
  };
  g_ConnectTimeout = number("ConnectTimeout", 15);
  g_LockTimeout = number("LockTimeout", 60);
  g_StatementTimeout = number("StatementTimeout", 3600);
  g_MaxExtractMB = number("MaxExtractMB", 4096);
  if (g_MaxExtractMB == 0) g_MaxExtractMB = 4096;
  if (g_PostgreSQL) {
    g_DBName = ini.readString("POSTGRESQL", "DBName", "postgres");
    g_ServerAlias = ini.readString("POSTGRESQL", "ServerName", "?");
    g_ServerHost = ini.readString("POSTGRESQL", g_ServerAlias, "?");
    g_ServerPort.clear();
    if (g_ServerHost == "?") return false;
    if (auto p = g_ServerHost.find(':'); p != std::string::npos) {
      g_ServerPort = g_ServerHost.substr(p + 1);
      g_ServerHost = g_ServerHost.substr(0, p);
    }
    if (g_ServerPort.empty()) g_ServerPort = "5432";
  } else {
    g_DBName = ini.readString("ORACLE", "OraDBName", "KalvDB2");
    g_ServerAlias.clear();
    g_ServerHost.clear();
    g_ServerPort.clear();
  }
  // On Oracle the password is written between double quotes: only the characters of the password dialog may
  // stand there. PostgreSQL receives a verifier, so any text will do.
  if (g_DBParamsProblem.empty() && !g_PostgreSQL &&
      (!PasswordCharsValid(g_AppUserPassword) || PasswordLength(g_AppUserPassword) > 30))
    g_DBParamsProblem =
        SettingRefused("[DB] AppUserPassword", Ml6->mlMaxim30DeLitereCifreSiCaractereSpecialePermise.Text());
  return true;
}

int RunLoginAndMainLoop(pf::ui::Application& app) {
  // The options object is the process-wide one; it is freed (and saves itself) only after a main loop ran, never
  // after a cancelled or failed login.
  g_OptObj = new TOptObj();
  g_ModuleKind = mDate;
  FrmMainInstall = new TFrmMainInstall(&app);
  app.setMainForm(FrmMainInstall);
  FrmLoginInstall = new TFrmLoginInstall(&app);
  MakeSureMessagesFolderExists();
  try {
    if (FrmLoginInstall->showModal() == pf::ui::mrOk) {
      app.run();
      // However the main loop ended, an open stack is closed as its own button closes it: its switches are kept
      // for the next run and, with AutoSalvare, its lines saved.
      CloseMsgHolder();
      delete g_OptObj;
      g_OptObj = nullptr;
    }
  } catch (...) {
    delete FrmLoginInstall;
    FrmLoginInstall = nullptr;
    throw;
  }
  delete FrmLoginInstall;
  FrmLoginInstall = nullptr;
  return 0;
}

int RunInstaller(int argc, char** argv) {
  // Bare file names and an empty settings folder mean "beside the program": the writable data folder.
  pf::os::enterDataDir();
  // The language of the run is fixed before the main text module is translated; the translation editors answer
  // translation mode's right presses.
  kvz::TFrameworkParts parts;
  parts.Grid = &kvz::InstallGridForms;
  parts.Dialogs = &kvz::InstallDialogForms;
  parts.TranslationEditors = &RegisterKalvTradForms;
  auto& app = kvz::StartFrameworkProgram(argc, argv, parts);
  app.setTitle(kInstallerTitle);
  if (!ReadDBParams(pf::os::besideProgram("DBParams.ini"))) {
    ShowKalvMessage(Ml6->mlNuAiSetatInSectiuneaPostgresqlValoarePentruServer_addr.Text(), Ml->mlEroare.Text(),
                    mtError, MsgBtn(mbCancel), mbCancel);
    pf::os::exitNow(0);
  }
  if (!g_DBParamsProblem.empty()) {
    ShowKalvMessage(g_DBParamsProblem, Ml->mlEroare.Text(), mtError, MsgBtn(mbCancel), mbCancel);
    pf::os::exitNow(0);
  }
  auto& fs = pf::rtl::formatSettings();
  fs.dateSeparator = '.';
  fs.shortDateFormat = "dd/mm/yyyy";
  fs.thousandSeparator = '.';
  fs.decimalSeparator = ',';
  app.setHintPause(250);
  app.setShowHint(false);
  app.setHintColor(0x85DDFA);
  app.setShowHint(true);
  const int result = RunLoginAndMainLoop(app);
  pf::rtl::Startup::runFini();
  return result;
}
