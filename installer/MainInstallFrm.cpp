/*
 * Runs the installation from the main window, on PostgreSQL or Oracle. The constructor builds a
 * connection for both and KalvMainWndCreate puts the chosen one into g_InstallConnection, which
 * the login opens and the rest of the code works through. Start then goes step by step: live
 * connection, administrator password, guard against a second installer, free schema, checked
 * archive, tablespaces, users and role, load. That order matters, since the later steps rely on
 * what the earlier ones created or ruled out. Passwords pass between the steps in g_KV_ADM_Pass
 * and g_KV_APP_Pass, and CloseFlow ends the run on success and failure alike.
 */
#include "installer/MainInstallFrm.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "dialogs/KalvProgres.h"
#include "installer/FileUtils.h"
#include "installer/InitInstall.h"
#include "installer/PasswConfirmFrm.h"
#include "installer/ZederiLoad.h"
#include "pf/db/drivers/odbc.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/ui/application.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"
#include "theme/KalvModernDraw.h"

using pf::rtl::Component;
using pf::rtl::NotifyEvent;

TFrmMainInstall* FrmMainInstall = nullptr;
// The start values here and below equal the fallbacks in ReadDBParams, which overwrites them at
// start-up; change both together.
std::string g_AppUserPassword = "KVZAPPUSER";
int g_ConnectTimeout = 15;
int g_LockTimeout = 60;
int g_StatementTimeout = 3600;

namespace {

void TraceMain(const std::string& Text) { AddTraceLine(" ", Text); }
// Lets the window repaint between server steps. Queued input is handled here too, which is why
// Start disables the form before its first step.
void ProcessMessages() {
  if (pf::ui::Application::exists()) pf::ui::Application::instance().processMessages();
}
void Message(const std::string& Text, TMsgDlgType Kind) { ShowKalvMessage(Text, "", Kind, mbOKOnly, mbOK); }
std::string Upper(std::string s) {
  // The cast keeps bytes above 127 from reaching toupper as negative numbers, which is undefined.
  // The work is done byte by byte, so it suits ASCII names.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// True when the query returns a row.
bool HasRow(TKalvDBSQLTable& Q, const std::string& Sql, bool Traced) {
  // One query object serves several checks in a row, so the previous result is closed before the
  // new text goes in. The new result stays open on return.
  Q.close();
  Q.setSql(Sql);
  if (Traced) TraceMain(Sql);
  Q.open();
  return !Q.eof();
}

pf::ui::Label* NewLabel(Component* Owner, pf::ui::WinControl* Parent, const char* Name, const std::string& Caption,
                        int L, int T) {
  auto* l = new pf::ui::Label(Owner);
  l->setName(Name);
  l->setParent(Parent);
  l->setCaption(Caption);
  l->setLeft(L);
  l->setTop(T);
  return l;
}

kvz::TKalvActiveCheckBox* NewCheck(Component* Owner, pf::ui::WinControl* Parent, const char* Name,
                                   const std::string& Caption, bool Checked, int T) {
  auto* c = new kvz::TKalvActiveCheckBox(Owner);
  c->setName(Name);
  c->setParent(Parent);
  c->setBounds(12, T, 300, 19);
  c->setCaption(Caption);
  c->SetChecked(Checked);
  return c;
}

}  // namespace

// PostgreSQL folds unquoted names to lower case and Oracle to upper case. The name is also
// compared as text with the catalog and put between double quotes, so its case must match exactly.
std::string AdminSchemaName() { return g_PostgreSQL ? "zadazivuz" : "ZADAZIVUZ"; }
std::string ProductRoleName() { return g_PostgreSQL ? "kalvrole_sys" : "KALVROLE_SYS"; }

// With the stack's SQL switch on the connection traces every statement itself: the installer's own line would
// show it twice.
namespace {
void TraceUnlessConnectionDoes(const std::string& Text) {
  if (!DataSqlTracingOn()) TraceMain(Text);
}
}  // namespace

// Traced before it runs, so a statement that fails can still be seen in the trace.
void ExecAndTrace(const std::string& Text) {
  TraceUnlessConnectionDoes(Text);
  g_InstallConnection->ExecuteDirect(Text, true);
}

TFrmMainInstall::TFrmMainInstall(Component* AOwner) : TInstallMainBase(AOwner, mService) {
  setName("FrmMainInstall");
  setCaption("Kalvorbin SERVICE");
  setKeyPreview(true);
  setClientSize(900, 560);
  setColor(0x404040);
  setAlphaBlend(true);

  Image2 = new pf::ui::Image(this);
  Image2->setName("Image2");
  Image2->setParent(this);
  Image2->setAlign(pf::ui::alClient);

  KalvFmtLabel2 = new kvz::TKalvFmtLabel(this);
  KalvFmtLabel2->setName("KalvFmtLabel2");
  KalvFmtLabel2->setParent(this);
  KalvFmtLabel2->setBounds(20, 40, 400, 30);
  KalvFmtLabel2->setCaption("                       INSTALLER");
  KalvFmtLabel2->font().setColor(pf::rtl::clWhite);
  KalvFmtLabel2->font().setSize(14);

  oBtnInstall = new kvz::TKalvGlassButton(this);
  oBtnInstall->setName("oBtnInstall");
  oBtnInstall->setParent(this);
  oBtnInstall->setBounds(40, 100, 120, 40);
  oBtnInstall->setCaption("Start");
  oBtnInstall->SetKind(mkRetry_Orange);
  oBtnInstall->SetTipBulina(1);  // a glass plate under the picture and the word: it reads as a button
  oBtnInstall->onClick = NotifyEvent::bind(this, &TFrmMainInstall::oBtnInstallClick);

  PchkConfigDB = new pf::ui::Panel(this);
  PchkConfigDB->setName("PchkConfigDB");
  PchkConfigDB->setParent(this);
  PchkConfigDB->setBounds(40, 170, 360, 130);
  PchkConfigDB->setCaption("");
  lblConfigDB = NewLabel(this, PchkConfigDB, "lblConfigDB", "Optiuni Configurare BD", 12, 6);
  // On by default: an ordinary Oracle datafile holds about 4 million blocks, which at 8 KB a block
  // gives the 32 GB named in the hint.
  chkBigFile = NewCheck(this, PchkConfigDB, "chkBigFile", "Creare tablespace-uri de tip BigFile", true, 28);
  chkBigFile->setHint("In cazul in care estimati ca unele fisiere din Baza de date vor depasi 32GB");
  chkUnlimitedLifePass = NewCheck(this, PchkConfigDB, "chkUnlimitedLifePass", "Parolele - viata nelimitata", true, 52);
  chkUnlimitedLogon = NewCheck(this, PchkConfigDB, "chkUnlimitedLogon", "Logari nereusite - nelimitat", false, 76);
  chkParoleComplexe = NewCheck(this, PchkConfigDB, "chkParoleComplexe", "Generare parole complexe (random)", false, 100);

  PInfo = new pf::ui::Panel(this);
  PInfo->setName("PInfo");
  PInfo->setParent(this);
  PInfo->setBounds(480, 100, 380, 110);
  PInfo->setCaption("");
  NewLabel(this, PInfo, "LServerInfo", "Server Info", 12, 6);
  NewLabel(this, PInfo, "LHostT", "Host", 12, 30);
  NewLabel(this, PInfo, "LVersiuneT", "Versiune", 12, 54);
  NewLabel(this, PInfo, "LBazaT", "Baza de date", 12, 78);
  // These three captions are placeholders until AfterConnect fills them from the server.
  lHost = NewLabel(this, PInfo, "lHost", "Host_Name", 120, 30);
  LSVersion = NewLabel(this, PInfo, "LSVersion", "Version", 120, 54);
  LDBName = NewLabel(this, PInfo, "LDBName", "DB Name", 120, 78);

  // Both connections are built whatever the settings say. The database and user given here are
  // start values, replaced in KalvMainWndCreate and by the login.
  OraInstConn = new TKalvSQLConnection(this);
  OraInstConn->setName("OraInstConn");
  OraInstConn->setLoginPrompt(false);
  OraInstConn->setParams({{"DriverID", "Ora"}, {"DataBase", "KalvDB2"}, {"User_Name", "SYSTEM"},
                          {"CharacterSet", "<NLS_LANG>"}, {"AutoCommit", "False"}});
  PGInstConn = new TKalvSQLConnection(this);
  PGInstConn->setName("PGInstConn");
  PGInstConn->setLoginPrompt(false);
  // The install's statements can run for minutes: the window keeps repainting and its progress cancel reaches them.
  OraInstConn->RunOnThread = true;
  PGInstConn->RunOnThread = true;
  PGInstConn->setParams({{"DriverID", "PG"}, {"DataBase", "KalvDB2"}, {"User_Name", "SYSTEM"},
                         {"CharacterSet", "UTF8"}, {"AutoCommit", "False"}});

  // The two panels sit on the dark window: a slightly lighter face with text in its contrast colour.
  for (pf::ui::Panel* p : {PchkConfigDB, PInfo}) {
    const pf::rtl::Color face = 0x4A4A4A;
    kvz::ApplyPanelColors(p, face, face, kvz::GetTextColorFor(face), -1, -1);
    for (pf::ui::Control* c : p->controlList()) c->font().setColor(kvz::GetTextColorFor(face));
  }

  // The designed rectangles are recorded before the window is maximized. resize works from them
  // and not from the current positions, so repeated resizing does not add up shifts.
  for (pf::ui::Control* c : std::initializer_list<pf::ui::Control*>{KalvFmtLabel2, oBtnInstall, PchkConfigDB, PInfo})
    FDesignBounds.emplace_back(c, c->boundsRect());
  setWindowState(pf::ui::wsMaximized);  // after the controls: they are placed for the new size
  onShow = NotifyEvent::bind(this, &TFrmMainInstall::KalvDBEditFormShow);
  loaded();
  // Called directly, so that g_InstallConnection is set by the time the constructor returns and
  // the login form can use it.
  KalvMainWndCreate(this);
}

void TFrmMainInstall::resize() {
  TInstallMainBase::resize();
  // A resize can arrive while the constructor is still running, before the rectangles are
  // recorded.
  if (FDesignBounds.empty()) return;
  // The designed block is 900 x 560; a larger window centres it across and puts it a third of the spare height
  // down; a narrower one keeps the server information inside the window.
  const int dx = std::max(0, (clientWidth() - 900) / 2), dy = std::max(0, (clientHeight() - 560) / 3);
  // For a client area of 1920 x 1010 the shift is (1920 - 900) / 2 = 510 across and (1010 - 560) /
  // 3 = 150 down, so the Start button moves from 40, 100 to 550, 250.
  for (const auto& [c, r] : FDesignBounds) {
    int l = r.left + dx;
    // In a client area 800 wide dx is 0 and the panel moves from 480 to 800 - 380 - 20 = 400,
    // which keeps a margin of 20 at the right. The outer max stops it from leaving at the left.
    if (c == PInfo) l = std::max(0, std::min(l, clientWidth() - r.width() - 20));
    c->setBounds(l, r.top + dy, r.width(), r.height());
  }
}

void TFrmMainInstall::KalvMainWndCreate(Component*) {
  // The server sees the installer's own name, whatever the application object's title is at this point.
  const std::string title = kInstallerTitle;
  if (g_PostgreSQL) {
    PGInstConn->SetAdmin("");
    PGInstConn->params().set("DataBase", g_DBName);
    PGInstConn->params().set("Server", g_ServerHost);
    PGInstConn->params().set("Port", g_ServerPort);
    PGInstConn->params().set("ApplicationName", title);
    PGInstConn->params().set("LoginTimeout", std::to_string(g_ConnectTimeout));
    PGInstConn->params().set("LockTimeout", std::to_string(g_LockTimeout));
    PGInstConn->params().set("StatementTimeout", std::to_string(g_StatementTimeout));
    PGInstConn->SkipCreateTemps = true;
    g_CurrentConnection = g_InstallConnection = PGInstConn;
    // These options stay out of reach on PostgreSQL, so the boxes keep their start values there:
    // with chkParoleComplexe off, the application user gets the configured password.
    PchkConfigDB->setVisible(false);
  } else {
    OraInstConn->SetAdmin("");
    OraInstConn->params().set("DataBase", g_DBName);
    OraInstConn->params().set("ApplicationName", title);
    // The Oracle client is reached through ODBC; without either key the driver says which one to set.
    OraInstConn->params().remove(pf::db::kParamDataSource);
    // Both parameters are taken out first, so that an empty setting leaves its parameter absent
    // instead of present with an empty value.
    OraInstConn->params().remove(pf::db::kParamOdbcDriver);
    if (!g_OraOdbcDSN.empty()) OraInstConn->params().set(pf::db::kParamDataSource, g_OraOdbcDSN);
    if (!g_OraOdbcDriver.empty()) OraInstConn->params().set(pf::db::kParamOdbcDriver, g_OraOdbcDriver);
    OraInstConn->params().set("LoginTimeout", std::to_string(g_ConnectTimeout));
    g_CurrentConnection = g_InstallConnection = OraInstConn;
  }
}

void TFrmMainInstall::KalvDBEditFormShow(Component*) {
  if (!g_MsgStackOpen) ShowMsgHolder();
}

// Called by the login once the session is set up. An error in the first query leaves this method
// and makes the login fail; the container query further down is optional and its errors are
// dropped.
void TFrmMainInstall::AfterConnect() {
  TKalvDBSQLTable Q;
  Q.setConnection(g_InstallConnection);
  // The PostgreSQL query gives its columns the names Oracle's V$INSTANCE uses, so one piece of
  // code reads both. Over a Unix socket inet_server_addr() is null, and with it the whole
  // HOST_NAME.
  Q.setSql(g_PostgreSQL ? "SELECT current_database() AS INSTANCE_NAME, host(inet_server_addr())||':'||"
                          "inet_server_port() AS HOST_NAME, setting AS VERSION  FROM pg_config WHERE name='VERSION'"
                        : "SELECT INSTANCE_NAME, HOST_NAME, VERSION FROM V$INSTANCE");
  Q.open();
  if (!Q.eof()) {
    lHost->setCaption(Upper(Q.fieldByName("HOST_NAME").asString()));
    LSVersion->setCaption(Upper(Q.fieldByName("VERSION").asString()));
    LDBName->setCaption(Upper(Q.fieldByName("INSTANCE_NAME").asString()));
  }
  // Oracle has containers from version 12 on. The comparison is between texts: "12.1.0.2.0" passes
  // because it is longer than "12", while "11.2.0.4.0" does not.
  if (!g_PostgreSQL && LSVersion->caption() > "12") {
    try {
      TKalvDBSQLTable C;
      C.setConnection(g_InstallConnection);
      C.setSql("SELECT sys_context('USERENV','CON_NAME') CON_NAME, sys_context('USERENV','CON_ID') CON_ID FROM DUAL");
      C.open();
      // Container 1 is the root and 2 the seed; higher numbers are pluggable databases. In
      // container 3 named sales the caption becomes "3->SALES", otherwise the instance name stays.
      if (!C.eof() && C.fieldByName("CON_ID").asInteger() > 2)
        LDBName->setCaption(C.fieldByName("CON_ID").asString() + "->" + Upper(C.fieldByName("CON_NAME").asString()));
    } catch (...) {
    }
  }
}

// Every way out of oBtnInstallClick passes through here. Some leave before the guard is taken or
// the progress window opened, so both calls also run when there is nothing to release or stop.
void TFrmMainInstall::CloseFlow() {
  ReleaseInstallGuard();
  StopProgres();
  setEnabled(true);
  pf::ui::screen().setCursor(pf::ui::crDefault);
}

// Returns true with a usable session, either the existing one or a new one. On false the user has
// already been told why.
bool TFrmMainInstall::EnsureConnected() {
  // A server that went away and came back since the last statement is noticed only by the next one: asked here, so
  // that this Start reconnects instead of only reporting the loss.
  if (g_InstallConnection->connected()) {
    try {
      // Oracle gets FROM DUAL because its older versions refuse a SELECT without a table.
      g_InstallConnection->execScalar(g_PostgreSQL ? "SELECT 1" : "SELECT 1 FROM DUAL");
      return true;
    } catch (const std::exception& E) {
      const auto* S = dynamic_cast<const pf::db::EServerError*>(&E);
      // An error of another kind on a connection that is still open proves the server answers, so
      // the run goes on with it.
      if (g_InstallConnection->connected() && !(S && S->kind() == pf::db::ekConnection)) return true;
      TraceMain("Conexiune pierduta: " + std::string(E.what()));
      try {
        // Marks the dead connection as closed, so that the reconnect below really opens a new one.
        // An error while closing changes nothing at this point and is dropped.
        g_InstallConnection->setConnected(false);
      } catch (...) {
      }
    }
  }
  // A connection lost in an earlier run is made again with the login's credentials, kept in its parameters.
  TraceMain("Reconectare la server...");
  try {
    g_InstallConnection->setConnected(true);
    // A new session has none of the settings made in the lost one, so they are applied again as
    // after the login.
    g_InstallConnection->SetSessionSetings();
    return true;
  } catch (const std::exception& E) {
    Message(pf::rtl::format(Ml6->mlConexiuneaCuServerulEsteInchisaSiNuPoateFiRefacutaS.Text(), std::string(E.what())),
            mtError);
    return false;
  }
}

// Returns true when the loss of the connection was the cause and has been reported, so callers
// show their own message only on false. E may be null, in which case the connection's state alone
// decides; More is an extra line for the message.
bool TFrmMainInstall::ConnectionLost(const std::exception* E, const std::string& More) {
  const auto* S = dynamic_cast<const pf::db::EServerError*>(E);
  if ((S && S->kind() == pf::db::ekConnection) || !g_InstallConnection->connected()) {
    // The server's own words, without the statement and context the client adds: they name what was running,
    // not why the connection went.
    std::string cause = S && !S->primaryMessage().empty() ? S->primaryMessage() : E ? std::string(E->what()) : "";
    // rfind with position 0 tests for a prefix, so a tag is removed only from the very start of
    // the text.
    for (const char* tag : {pf::db::kPgErrorTag, pf::db::kOraErrorTag})
      if (cause.rfind(tag, 0) == 0) cause.erase(0, std::string(tag).size());
    // Keeps the first line; without a line break find returns npos and the text stays whole. The
    // loop after it takes off the carriage return that a "\r\n" ending leaves behind.
    cause = cause.substr(0, cause.find('\n'));
    while (!cause.empty() && (cause.back() == '\r' || cause.back() == ' ')) cause.pop_back();
    if (E) TraceMain("Conexiune pierduta: " + std::string(E->what()));
    Message(Ml6->mlConexiuneaCuServerulSAPierdut.Text() + (cause.empty() ? std::string() : ": " + cause) + "\n" +
                (More.empty() ? std::string() : More + "\n") + Ml6->mlApasatiStartDinNouPentruReconectare.Text(),
            mtError);
    return true;
  }
  return false;
}

// Tells three cases apart: No means the schema is not half-made and nothing was asked, Kept that
// the user chose to leave it, Dropped that it is gone and the install may go on. An error from the
// drop itself goes to AdminSchemaFree.
TFrmMainInstall::THalfMade TFrmMainInstall::DropHalfMadeSchema(const TInstallMarkInfo& Mark) {
  const std::string adm = AdminSchemaName();
  // Only what this installer recorded itself makes a schema half-made: its mark set before the first definition
  // and still not turned to finished, or (PostgreSQL) a schema without any object. Tables without the mark are
  // someone else's work and never offered.
  std::string cause;
  if (Mark.State == TInstallMark::Running)
    cause = pf::rtl::format(Ml6->mlInstalareaPornitaLaSNuSATerminat.Text(), Mark.Since);
  else if (g_PostgreSQL && Mark.SchemaExists && Mark.Empty && Mark.State != TInstallMark::Finished)
    cause = Ml6->mlSchemaExistaDarNuContineNiciunObiect.Text();
  if (cause.empty()) return THalfMade::No;
  const std::string question =
      pf::rtl::format(Ml6->mlSchemaSARamasIncompletaSStergeti.Text(), adm, cause, adm);
  // An answer other than 6 keeps the schema, so closing the question some other way does not
  // delete anything.
  if (ShowKalvMessage(question, Ml6->mlConfirmare.Text(), mtConfirmation, mbYesNo, mbNo) != 6) {
    TraceMain("schema " + adm + " incompleta, pastrata");
    Message(pf::rtl::format(Ml6->mlSchemaSRamaneIncompleta.Text(), adm), mtWarning);
    return THalfMade::Kept;
  }
  // On Oracle the schema is the user, so the user goes too and CreateAdminUsers makes it anew. On
  // PostgreSQL only the schema goes: a user of the same name stays and keeps its old password.
  const std::string drop = g_PostgreSQL ? "DROP SCHEMA zadazivuz CASCADE" : "DROP USER ZADAZIVUZ CASCADE";
  TraceMain(drop);
  g_InstallConnection->ExecuteSingle(drop);
  return THalfMade::Dropped;
}

bool TFrmMainInstall::NoOtherInstallRuns() {
  TRunningInstall running;
  // On success the guard is held from here until CloseFlow releases it. On refusal running
  // describes the session that holds it, which the message passes on.
  if (TakeInstallGuard(running)) return true;
  const std::string who =
      pf::rtl::format(Ml6->mlSesiuneaSAUtilizatoruluiSDePeSProgramulS.Text(), running.Pid, running.User,
                      running.From.empty() ? Ml6->mlOConexiuneLocala.Text() : running.From, running.Program);
  TraceMain("instalare in curs pe server: " + who + ", pornita la " + running.Since);
  Message(pf::rtl::format(Ml6->mlPeServerRuleazaAltaInstalarePornitaLaSDeS.Text(), running.Since, who), mtWarning);
  return false;
}

void TFrmMainInstall::oBtnInstallClick(Component*) {
  // Emptied at each Start because empty has a meaning later: no administrator password means the
  // dialog was cancelled, and no application password means StoreAppUserPassword has nothing to
  // store.
  g_KV_ADM_Pass.clear();
  g_KV_APP_Pass.clear();
  if (!g_MsgStackOpen) ShowMsgHolder();
  // Without this, a second click on Start could get in through ProcessMessages while the first run
  // is still at work. CloseFlow enables the form again.
  setEnabled(false);
  try {
    if (!EnsureConnected()) return CloseFlow();
    {
      std::unique_ptr<TFrmPasswConfirm> dlg(new TFrmPasswConfirm(nullptr, nullptr, false, 0));
      if (dlg->showModal() == pf::ui::mrOk) g_KV_ADM_Pass = dlg->GetPasswword();
    }
    if (g_KV_ADM_Pass.empty()) return CloseFlow();
    // The guard comes before the schema check; otherwise two installers could both find the schema
    // free and both start creating it.
    if (!NoOtherInstallRuns()) return CloseFlow();
    TraceMain("*  Schema service si roluri initiale...");
    ProcessMessages();
    // A half-made schema can be dropped in this call, after the user agrees, so this check may
    // already change the server before the archive is looked at.
    if (!AdminSchemaFree()) return CloseFlow();
    // The archive is chosen, extracted and checked, and its version confirmed, before anything is created on
    // the server: a refused archive leaves no tablespace, user, role or grant behind.
    TZederiLoad load(0, ltInstall);
    if (!load.m_OK || !load.PrepareArchive()) {
      if (chkParoleComplexe->Checked()) StoreAppUserPassword();
      return CloseFlow();
    }
    // Tablespaces come before users, since on Oracle CREATE USER names KVDATA and KALVDB_TEMP as
    // the new user's defaults.
    if (!CreateTablespaces(chkBigFile->Checked())) {
      Message(Ml6->mlEroareLaCreareTablespaceuri.Text(), mtError);
      return CloseFlow();
    }
    if (!CreateAdminUsers()) return CloseFlow();
    if (!g_PostgreSQL) {
      // Both changes are made to Oracle's DEFAULT profile, so they also reach other accounts that
      // use that profile, not just the ones created here.
      if (chkUnlimitedLifePass->Checked())
        g_InstallConnection->ExecuteDirect("ALTER PROFILE DEFAULT LIMIT PASSWORD_LIFE_TIME UNLIMITED");
      if (chkUnlimitedLogon->Checked())
        g_InstallConnection->ExecuteDirect("ALTER PROFILE DEFAULT LIMIT FAILED_LOGIN_ATTEMPTS UNLIMITED");
    }
    StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", true);
    try {
      load.LoadPrepared();
      if (load.m_OK) {
        Message(Ml6->mlZadazivuzAFostCreat.Text(), mtInformation);
        if (!g_PostgreSQL) {
          // FALSE limits the recompilation to objects that are invalid, instead of the whole
          // schema.
          const std::string compile = "BEGIN DBMS_UTILITY.COMPILE_SCHEMA('ZADAZIVUZ', FALSE); END;";
          g_InstallConnection->ExecuteDirect(compile);
          TraceMain(compile);
        }
        Message(Ml6->mlInstalareTerminataCuSucces.Text(), mtInformation);
      } else if (load.SchemaLeftIncomplete()) {
        Message(pf::rtl::format(Ml6->mlIncarcareaNuSATerminatSchemaSARamasIncompleta.Text(), AdminSchemaName()),
                mtWarning);
      }
    } catch (const pf::rtl::EAbort&) {
      // Cancel in the progress window: the load stopped between two steps and the schema stays marked as running.
      StopProgres();
      TraceMain("Incarcare oprita de utilizator");
      Message(pf::rtl::format(Ml6->mlIncarcareaAFostOpritaSchemaSARamasIncompleta.Text(), AdminSchemaName()), mtWarning);
    } catch (const std::exception& E) {
      // The load broke off: the cause leads (a lost server as such, any other error through the program's own
      // handler), then what became of the schema.
      StopProgres();
      const std::string incomplete =
          load.SchemaLeftIncomplete()
              ? pf::rtl::format(Ml6->mlIncarcareaNuSATerminatSchemaSARamasIncompleta.Text(), AdminSchemaName())
              : std::string();
      if (!ConnectionLost(&E, incomplete)) {
        pf::ui::Application::instance().handleException(E);
        if (!incomplete.empty()) Message(incomplete, mtWarning);
      }
      // A load broken off by an error leaves the application user's password as it was.
      return CloseFlow();
    }
    // Reached after a finished load, one that ended without m_OK, and a cancelled one; the error
    // branch has returned before.
    if (chkParoleComplexe->Checked()) StoreAppUserPassword();
    CloseFlow();
  } catch (...) {
    // The guard is released and the form enabled before the error travels on to the caller.
    CloseFlow();
    throw;
  }
}

// Hands the application user's password, scrambled, to a procedure inside the loaded schema.
// Errors are dropped, so a schema that lacks the procedure after a cancelled load does not fail
// the run.
void TFrmMainInstall::StoreAppUserPassword() {
  if (g_KV_APP_Pass.empty()) return;
  try {
    pf::db::Params binds;
    binds.add("u", pf::db::ftString).setAsString("KVZAPPUSER");
    binds.add("p", pf::db::ftString).setAsString(ScrambleSecret(g_KV_APP_Pass));
    const std::string call = "ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS(:u, :p)";
    // Oracle needs an anonymous block around the call where PostgreSQL has CALL. The values travel
    // as bound parameters, not in the statement's text.
    g_InstallConnection->ExecuteSingle(g_PostgreSQL ? "CALL " + call : "BEGIN " + call + "; END;", &binds);
  } catch (...) {
  }
}

void TFrmMainInstall::oBtnIesireClick(Component*) {
  if (pf::ui::Application::exists()) pf::ui::Application::instance().terminate();
}

bool TFrmMainInstall::CreateTablespaces(bool BigFile) {
  if (g_PostgreSQL) return true;
  TraceMain("*  Tablespace-uri...");
  try {
    // Has to come first: CreateTablespace puts g_DBPath in front of its file names.
    GetDBPath();
    CreateTablespace("KALVDB_TEMP", true, BigFile);
    CreateTablespace("KVDATA", false, BigFile);
    CreateTablespace("KVINDX", false, BigFile);
    ProcessMessages();
    return true;
  } catch (...) {
    return false;
  }
}

// The new datafiles go beside those of the SYSTEM tablespace, so its folder is cut out of the file
// name. If no row comes back the path is empty and the file names carry no folder.
void TFrmMainInstall::GetDBPath() {
  const std::string sep = IsLinuxServer() ? "/" : "\\";
  TKalvDBSQLTable Q;
  Q.setConnection(g_InstallConnection);
  // The greedy pattern runs to the last separator: /u01/oradata/ORCL/system01.dbf gives
  // /u01/oradata/ORCL/. The backslash before the separator is needed for Windows paths, where the
  // separator is itself a backslash and must be escaped.
  const std::string sql =
      "SELECT REGEXP_SUBSTR(FILE_NAME,'^.*\\" + sep + "') DBPath FROM DBA_DATA_FILES WHERE TABLESPACE_NAME='SYSTEM'";
  TraceMain(sql);
  Q.setSql(sql);
  Q.open();
  g_DBPath = Q.eof() ? std::string() : Q.fieldByName("DBPath").asString();
  AddTraceLine("DB tablespace path = ", g_DBPath);
}

// Name must come in upper case, as CreateTablespace passes it, because only the catalog's side of
// the comparison is converted.
bool TFrmMainInstall::TablespaceExists(const std::string& Name) {
  TKalvDBSQLTable Q;
  Q.setConnection(g_InstallConnection);
  return HasRow(Q, "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES WHERE UPPER(TABLESPACE_NAME)='" + Name + "'", true);
}

void TFrmMainInstall::CreateTablespace(const std::string& Name0, bool Temporary, bool BigFile) {
  const std::string Name = Upper(Name0);
  // An existing tablespace is left as it is, so a Start after a broken-off run picks up with the
  // missing ones.
  if (TablespaceExists(Name)) return;
  // When the installer runs on the database server itself, a leftover datafile of a dropped tablespace would
  // stand in the way of the new one.
  const std::string file = g_DBPath + Name + ".dbf";
  std::error_code ec;
  // The error_code forms do not throw. When the server is another machine the path normally names
  // nothing here, and the step passes without effect.
  if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
  std::string text = std::string("CREATE ") + (BigFile ? "BIGFILE " : "");
  // A temporary tablespace takes a TEMPFILE and no LOGGING or segment space clause; Oracle accepts
  // automatic segment management only for permanent ones. With BigFile the text begins CREATE
  // BIGFILE TEMPORARY TABLESPACE.
  if (Temporary)
    text += "TEMPORARY TABLESPACE " + Name + " TEMPFILE '" + file +
            "' SIZE 10M REUSE AUTOEXTEND ON NEXT 512K MAXSIZE UNLIMITED";
  else
    text += "TABLESPACE " + Name + " LOGGING DATAFILE '" + file +
            "' SIZE 10M REUSE AUTOEXTEND ON NEXT 512K MAXSIZE UNLIMITED EXTENT MANAGEMENT LOCAL SEGMENT SPACE "
            "MANAGEMENT AUTO ";
  g_InstallConnection->ExecuteDirect(text);
}

// Runs the check and the creation back to back. oBtnInstallClick calls the two halves itself, with
// the archive and the tablespaces between them.
bool TFrmMainInstall::VerifAdminSkema() {
  TraceMain("*  Schema service si roluri initiale...");
  ProcessMessages();
  return AdminSchemaFree() && CreateAdminUsers();
}

// True means the install may create the schema, possibly because a half-made one has just been
// dropped. On false the reason has already been shown.
bool TFrmMainInstall::AdminSchemaFree() {
  TKalvDBSQLTable Q;
  Q.setConnection(g_InstallConnection);
  try {
    const std::string adm = AdminSchemaName();
    const bool hasTables = HasRow(Q, g_PostgreSQL ? "SELECT * FROM pg_tables WHERE SCHEMANAME = '" + adm + "' LIMIT 1"
                                                  : "SELECT * FROM ALL_TABLES WHERE OWNER = '" + adm + "' AND ROWNUM = 1 ",
                                  true);
    // On Oracle a user without tables counts as free; CreateAdminUsers then finds that user and
    // leaves its password alone.
    if (!hasTables && !g_PostgreSQL) return true;
    const TInstallMarkInfo mark = ReadInstallMark();
    // On PostgreSQL the loader creates the schema itself: one that exists is in use whether or not it has tables.
    if (!hasTables && !mark.SchemaExists) return true;
    switch (DropHalfMadeSchema(mark)) {
      case THalfMade::Dropped:
        return true;
      case THalfMade::Kept:
        return false;
      case THalfMade::No:
        break;
    }
    // Left over is a schema that is in use but not recorded as half-made, so it is not offered for
    // deletion.
    Message(Ml6->mlAceastaBdAFostConfigurataFolosesteKalvservicePentruAlteOptiuni.Text(), mtError);
    return false;
  } catch (const std::exception& E) {
    TraceMain("Error: VerifAdminSkema");
    if (!ConnectionLost(&E)) Message(Ml6->mlEroareLaCreareUtilizatorZadazivuzSiRoluriInitiale.Text(), mtError);
    return false;
  }
}

// Creates what is missing and keeps what exists, so it can run again after a broken-off install.
// The grants stand last because they name the application user and the role made before them.
bool TFrmMainInstall::CreateAdminUsers() {
  TKalvDBSQLTable Q;
  Q.setConnection(g_InstallConnection);
  try {
    const std::string adm = AdminSchemaName();
    // A user left by an earlier run keeps its password: nothing changes it unasked, and the administrator is told so
    // before the install goes on, instead of finding the password just typed refused later.
    auto CreateOrTell = [&](const std::string& User) {
      ProcessMessages();
      if (!HasRow(Q, g_PostgreSQL ? "SELECT usename FROM pg_user WHERE usename = '" + User + "'"
                                  : "SELECT USERNAME FROM DBA_USERS WHERE USERNAME='" + User + "'",
                  true)) {
        CreateUsersAndRoles(User, false);
        return;
      }
      TraceMain("  exista deja: " + User);
      Message(pf::rtl::format(Ml6->mlUtilizatorulSExistaDejaParolaRamane.Text(), User), mtInformation);
    };
    CreateOrTell(adm);
    CreateOrTell("KVZAPPUSER");
    ProcessMessages();
    if (!HasRow(Q, g_PostgreSQL ? "SELECT rolname FROM pg_roles WHERE rolname = '" + ProductRoleName() + "'"
                                : "SELECT ROLE FROM DBA_ROLES WHERE ROLE='" + ProductRoleName() + "'",
                true))
      CreateUsersAndRoles(ProductRoleName(), true);
    ProcessMessages();
    if (g_PostgreSQL) {
      // "KVZAPPUSER" needs its quotes because it was created in capitals between quotes, and
      // unquoted it would be folded to lower case. kalvrole_sys is lower case already.
      for (const char* g : {"GRANT pg_monitor           TO \"KVZAPPUSER\";", "GRANT pg_monitor           TO kalvrole_sys;",
                            "GRANT pg_read_all_settings TO \"KVZAPPUSER\";", "GRANT pg_read_all_settings TO kalvrole_sys;",
                            "GRANT pg_read_all_stats    TO \"KVZAPPUSER\";", "GRANT pg_read_all_stats    TO kalvrole_sys;",
                            "GRANT pg_signal_backend    TO \"KVZAPPUSER\";", "GRANT pg_signal_backend    TO kalvrole_sys;",
                            "GRANT pg_stat_scan_tables  TO \"KVZAPPUSER\";", "GRANT pg_stat_scan_tables  TO kalvrole_sys;",
                            "GRANT kalvrole_sys         TO kalvadmin;"})
        ExecAndTrace(g);
      ProcessMessages();
    }
    return true;
  } catch (const std::exception& E) {
    TraceMain("Error: VerifAdminSkema");
    if (!ConnectionLost(&E)) Message(Ml6->mlEroareLaCreareUtilizatorZadazivuzSiRoluriInitiale.Text(), mtError);
    return false;
  } catch (...) {
    Message(Ml6->mlEroareLaCreareUtilizatorZadazivuzSiRoluriInitiale.Text(), mtError);
    TraceMain("Error: VerifAdminSkema");
    return false;
  }
}

// Builds one statement for PostgreSQL, where the attributes are part of the CREATE, and a CREATE
// with separate grants for Oracle. Errors go to the caller; CreateAdminUsers turns them into a
// message.
void TFrmMainInstall::CreateUsersAndRoles(const std::string& Name, bool IsRole) {
  TraceMain("try CreateUsersAndRoles: " + Name);
  std::string create, grant;
  if (IsRole) {
    if (g_PostgreSQL) {
      create = "CREATE ROLE \"" + Name + "\" WITH SUPERUSER INHERIT CREATEROLE CREATEDB NOLOGIN REPLICATION NOBYPASSRLS;";
    } else {
      create = "CREATE ROLE " + Name;
      grant = "GRANT CREATE SESSION, CREATE CLUSTER, CREATE INDEXTYPE, CREATE OPERATOR, CREATE PROCEDURE, CREATE "
              "SEQUENCE, CREATE TABLE,CREATE TRIGGER, CREATE TYPE, CREATE VIEW, CREATE MATERIALIZED VIEW TO " + Name;
    }
  } else {
    std::string password;
    if (Name == AdminSchemaName()) {
      password = g_KV_ADM_Pass;
    } else if (Upper(Name) == "KVZAPPUSER") {
      password = chkParoleComplexe->Checked() ? GenerateRandomPassword() : g_AppUserPassword;
      // Kept for StoreAppUserPassword, which may need it after the load, when this local value is
      // gone.
      g_KV_APP_Pass = password;
    }
    // Catches a password still empty at this point. With random passwords off, an empty
    // g_AppUserPassword gives KVZAPPUSER its own name as password.
    if (password.empty()) password = chkParoleComplexe->Checked() ? GenerateRandomPassword() : Upper(Name);
    if (g_PostgreSQL) {
      // The server receives the SCRAM verifier computed here, never the password: nothing the password holds can
      // change the statement, and the server's statement log keeps no clear password.
      const std::string verifier = g_InstallConnection->passwordVerifier(Name, password);
      create = "CREATE USER \"" + Name + "\" WITH SUPERUSER INHERIT CREATEROLE NOCREATEDB NOREPLICATION NOBYPASSRLS PASSWORD " +
               g_InstallConnection->driver().quoteLiteral(verifier) + ";";
    } else {
      // Written between double quotes: only the dialog's character classes may stand there.
      if (!PasswordCharsValid(password) || PasswordLength(password) > 30)
        throw pf::rtl::Exception(pf::rtl::format(Ml6->mlParolaUtilizatoruluiSContineCaractereNepermise.Text(), Name));
      create = "CREATE USER \"" + Name + "\" PROFILE \"DEFAULT\" IDENTIFIED BY \"" + password +
               "\" DEFAULT TABLESPACE \"KVDATA\" TEMPORARY TABLESPACE\"KALVDB_TEMP\" ACCOUNT UNLOCK";
      grant = "GRANT CONNECT, RESOURCE, DBA, ALL PRIVILEGES TO " + Name;
    }
  }
  if (g_PostgreSQL) {
    // The statement carries only the password's verifier; it shows once, before it runs.
    TraceUnlessConnectionDoes(create);
    g_InstallConnection->ExecuteSingle(create);
    TraceMain("  OK CreateUsersAndRoles: " + Name);
    return;
  }
  // An error from the CREATE or its grant is held back, so that for a user the last grant below is
  // still tried, and is thrown again at the end. If that last grant throws, its own error reaches
  // the caller instead of the held one.
  std::exception_ptr failure;
  try {
    g_InstallConnection->ExecuteDirect(create);
    TraceMain(create);
    g_InstallConnection->ExecuteDirect(grant);
    TraceMain(grant);
    TraceMain("  OK CreateUsersAndRoles: " + Name);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!IsRole) {
    const std::string all = "GRANT ALL PRIVILEGES TO " + Name;
    g_InstallConnection->ExecuteDirect(all);
    TraceMain(all);
  }
  if (failure) std::rethrow_exception(failure);
}
