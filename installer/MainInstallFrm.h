#pragma once
// The installer's main window: configures the installer's connection for Oracle or PostgreSQL, shows the server
// it is connected to and runs the install flow (administration password, tablespaces, users and role, profile,
// structure archive, compile, the application user's password).

#include <string>
#include <utility>
#include <vector>

#include "data/KalvSQLConnection.h"
#include "installer/ZederiLoad.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"

// The application user's password when no random one is generated: DBParams.ini [DB] AppUserPassword, whose
// default is the built-in value.
extern std::string g_AppUserPassword;
// Server time limits in seconds, from DBParams.ini [DB]: ConnectTimeout (default 15) bounds the login,
// LockTimeout (default 60) a wait for a lock another session holds, StatementTimeout (default 3600) any one
// statement; 0 switches a limit off.
extern int g_ConnectTimeout;
extern int g_LockTimeout;
extern int g_StatementTimeout;

std::string AdminSchemaName();
std::string ProductRoleName();
// Traces Text and runs it as is.
void ExecAndTrace(const std::string& Text);

using TInstallMainBase = kvz::TKalvMainWnd;

class TFrmMainInstall : public TInstallMainBase {
public:
  explicit TFrmMainInstall(pf::rtl::Component* AOwner);
  std::string className() const override { return "TFrmMainInstall"; }

  void KalvMainWndCreate(pf::rtl::Component* Sender);
  void KalvDBEditFormShow(pf::rtl::Component* Sender);
  void AfterConnect();
  void oBtnInstallClick(pf::rtl::Component* Sender);
  void oBtnIesireClick(pf::rtl::Component* Sender);

  // Reconnects a connection lost in an earlier run; false after a message when that fails.
  bool EnsureConnected();
  // True (after a message saying so) when E, or the connection's state, shows a lost connection. More, when
  // given, is told on its own line before the advice to press Start again.
  bool ConnectionLost(const std::exception* E, const std::string& More = std::string());
  // Takes the server's install guard for this flow; false, after a message naming the install that runs there
  // and its start, when another installer holds it.
  bool NoOtherInstallRuns();
  // A schema left by an install that never finished: asks, naming the cause, whether to drop it.
  enum class THalfMade { No, Dropped, Kept };
  THalfMade DropHalfMadeSchema(const TInstallMarkInfo& Mark);
  bool CreateTablespaces(bool BigFile);
  // AdminSchemaFree, then CreateAdminUsers.
  bool VerifAdminSkema();
  // False, after its message, when the administration schema is in use (a half-made one is offered for dropping).
  bool AdminSchemaFree();
  // The administration user, the application user, the product role and (PostgreSQL) their grants.
  bool CreateAdminUsers();
  void CreateUsersAndRoles(const std::string& Name, bool IsRole);

  std::string g_DBPath, g_KV_ADM_Pass, g_KV_APP_Pass;

  kvz::TKalvFmtLabel* KalvFmtLabel2;
  pf::ui::Image* Image2;
  kvz::TKalvGlassButton* oBtnInstall;
  pf::ui::Panel *PchkConfigDB, *PInfo;
  pf::ui::Label *lblConfigDB, *lHost, *LSVersion, *LDBName;
  kvz::TKalvActiveCheckBox *chkBigFile, *chkUnlimitedLifePass, *chkUnlimitedLogon, *chkParoleComplexe;
  TKalvSQLConnection *OraInstConn, *PGInstConn;

protected:
  // The content keeps its designed arrangement, centred in the maximised window.
  void resize() override;

private:
  std::vector<std::pair<pf::ui::Control*, pf::rtl::Rect>> FDesignBounds;
  void GetDBPath();
  bool TablespaceExists(const std::string& Name);
  void CreateTablespace(const std::string& Name, bool Temporary, bool BigFile);
  void CloseFlow();
  // The application user's random password, scrambled, into the administration schema; errors are ignored.
  void StoreAppUserPassword();
};

extern TFrmMainInstall* FrmMainInstall;
