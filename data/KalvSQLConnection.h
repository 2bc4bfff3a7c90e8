#pragma once
// The framework's connection for Oracle and PostgreSQL (chosen by g_PostgreSQL): session set-up after login, the
// session record, clone counting for connections made for other threads, ExecuteDirect with its dialect rewriting
// and the dialect fragments; and the connection pool.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/KalvUserSqlCause.h"
#include "pf/db/connection.h"
#include "pf/db/params.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/stringlist.h"

// The session record: working period, user, company with its identity, address and bank data, and the document
// context that forms set while they edit.
struct TVariabileSesiune {
  bool Initializat = false;
  std::int32_t AnLucru = 0, LunaLucru = 0;
  std::int32_t AnInitial = 0, LunaInitiala = 0;
  std::int64_t Old_g_Subunitate = 0;
  std::int64_t Old_g_FirmaCurenta = 0;
  std::int64_t Old_FirmaBanci = 0;
  std::int64_t g_UserID = 0;
  std::int64_t g_Subunitate = 0;
  std::int64_t g_FirmaCurenta = 0;
  std::string g_NumeUsr;
  std::string g_sUser;
  std::string g_denSubunitate;
  std::string g_DenFirmaPresc;
  std::string SysAdmin, SysAdresaEmail, SysNumeFirma, SysCodFiscal, SysNrRegCom, SysUserMail;
  std::string SysContBancaTrez, SysDenBancaTrez, SysBancaTrez, SysCodSwiftTrez;
  std::string SysContBanca, SysDenBanca, SysBanca, SysCodSwift;
  std::string SysContBanca2, SysDenBanca2, SysBanca2, SysCodSwift2;
  std::string SysContBanca3, SysDenBanca3, SysBanca3, SysCodSwift3;
  std::string SysIDFirma, SysAdresa, SysOras, SysJudet, SysTara;
  std::string SysCapitalSocial, SysCodPostal, SysTelefon1, SysTelefon2, SysFax, SysAdresaWeb;
  std::string caleSalvareLocala, ExtSalvareLocala;
  std::string SysNumeFirmaH, SysCodFiscalH, SysNrRegComH, SysGLNH, SysAdresaEmailH, SysSubNumePrescH, SysAdresaH,
      SysOrasH, SysJudetH, SysTaraH, SysTelefon1H, SysContBancaH, SysContBancaHTrez, SysDenBancaH, SysDenBancaHTrez,
      SysCodSwiftH, SysCodSwiftHTrez;
  bool SysSTATCOMUNITARH = false;
  bool SysSubunitEFact = false;
  std::int64_t SysTipReprezentant = 0, SysCodReprezentant = 0;
  bool Reprez_Virgin = false;
  std::string Reprez_NumeFirma, Reprez_eMail, Reprez_CodFiscal, Reprez_RegCom, Reprez_SIRUTA, Reprez_Adresa,
      Reprez_DEN_LOCALIT, Reprez_Den_Judet, Reprez_Den_Tara, Reprez_CodPostal;
  std::string KV_Proiect, KV_Beneficiar, KV_Domeniu, KV_Tip, KV_Executant, KV_Problema;
  double KV_Termen = 0;
  std::int64_t KV_AGENDA = 0, KV_Part = 0, KV_Contact = 0, KV_Pers = 0, KV_Subunit = 0, KV_Gest = 0, KV_CodDoc = 0,
               KV_TipDoc = 0;
  pf::rtl::StringList* KV_Params = nullptr;  // owned by the connection; key=value, case-insensitive
};

namespace pf::db {
class Field;
}

class TKalvSQLConnection : public pf::db::Connection {
public:
  explicit TKalvSQLConnection(pf::rtl::Component* AOwner = nullptr);
  ~TKalvSQLConnection() override;
  std::string className() const override { return "TKalvSQLConnection"; }

  // Owner (administration) schema; empty: no schema set-up after connecting.
  const std::string& Admin() const { return FAdmin; }
  void SetAdmin(const std::string& Value) { FAdmin = Value; }
  bool Assigned() const { return FAssigned; }
  void SetAssigned(bool Value) { FAssigned = Value; }
  bool IsInPool() const { return FIsInPool; }
  void SetIsInPool(bool Value) { FIsInPool = Value; }
  std::int32_t AllocCount() const { return FAllocCount; }
  void SetAllocCount(std::int32_t Value) { FAllocCount = Value; }
  const std::string& RolFirma() const { return FRolFirma; }
  bool NumarataClona() const { return FNumarataClona; }

  std::int32_t KV_ConnectionIndex = 0;
  std::int32_t KV_DocNestIndex = 0;
  bool SkipCreateTemps = false;
  bool SkipGetDateSkema = false;
  bool _Ora_Syntax = false;
  TVariabileSesiune VS;
  // Empties the document context of the session (project, partner, document and the rest) before a form starts.
  void ClearDocumentContext();

  // Connects (with the session set-up when Admin is set) or disconnects.
  void setConnected(bool Value) override;

  // --- session
  void InitVariabileSesiune();
  void SetSessionSetings();
  void SetRolFirma(const std::string& aSkema, bool aForce);
  void SetSesiuneVal();
  void CreateTemps();
  void GetDateSkema();
  void GetDateSubunitH(std::int64_t aSubunit, bool Holding, bool MesajCF);

  // --- clones
  void CloneVariabileSesiune(const TVariabileSesiune& Source);
  void CloneProperties(const TKalvSQLConnection& Source);
  void NuNumaraCaCerere();

  void SetMacrosProps(bool Flag);
  void SetPlanCacheMode();
  void SetCursor_Tuple_Fraction();
  void SetEnable_MergeJoin(bool Flag);
  void SetNestedLoop(bool Flag);
  bool GetNestedLoop();
  void SetConnectionMode(std::int32_t Tip) { (void)Tip; }

  // --- direct execution: returns 0; failures are traced and raised again.
  // With RunOnThread the server call itself runs on a worker while the calling (window) thread keeps serving its
  // messages, so a long statement neither freezes the window nor escapes CancelRunningCalls().
  bool RunOnThread = false;
  std::int32_t ExecuteDirect(const std::string& Command, bool SkipTranslation = false);
  // One statement, never a script: the way for every text that carries values from outside (settings, archive
  // headers, user input). Values go as ":name" parameters from Binds where the statement kind takes them; "<owner>"
  // is expanded; no dialect rewriting and no block wrapping. Traced (redacted) like ExecuteDirect.
  pf::db::ResultSet ExecuteSingle(const std::string& Command, const pf::db::Params* Binds = nullptr);

  // --- document context
  const std::string& KV_Proiect() const { return VS.KV_Proiect; }
  void SetKV_Proiect(const std::string& V) { VS.KV_Proiect = V; }
  const std::string& KV_Beneficiar() const { return VS.KV_Beneficiar; }
  void SetKV_Beneficiar(const std::string& V) { VS.KV_Beneficiar = V; }
  const std::string& KV_Domeniu() const { return VS.KV_Domeniu; }
  void SetKV_Domeniu(const std::string& V) { VS.KV_Domeniu = V; }
  const std::string& KV_Tip() const { return VS.KV_Tip; }
  void SetKV_Tip(const std::string& V) { VS.KV_Tip = V; }
  const std::string& KV_Executant() const { return VS.KV_Executant; }
  void SetKV_Executant(const std::string& V) { VS.KV_Executant = V; }
  const std::string& KV_Problema() const { return VS.KV_Problema; }
  void SetKV_Problema(const std::string& V) { VS.KV_Problema = V; }
  double KV_Termen() const { return VS.KV_Termen; }
  void SetKV_Termen(double V) { VS.KV_Termen = V; }
  std::int64_t KV_AGENDA() const { return VS.KV_AGENDA; }
  void SetKV_AGENDA(std::int64_t V) { VS.KV_AGENDA = V; }
  std::int64_t KV_Part() const { return VS.KV_Part; }
  void SetKV_Part(std::int64_t V) { VS.KV_Part = V; }
  std::int64_t KV_Contact() const { return VS.KV_Contact; }
  void SetKV_Contact(std::int64_t V) { VS.KV_Contact = V; }
  std::int64_t KV_Pers() const { return VS.KV_Pers; }
  void SetKV_Pers(std::int64_t V) { VS.KV_Pers = V; }
  std::int64_t KV_Subunit() const { return VS.KV_Subunit; }
  void SetKV_Subunit(std::int64_t V) { VS.KV_Subunit = V; }
  std::int64_t KV_Gest() const { return VS.KV_Gest; }
  void SetKV_Gest(std::int64_t V) { VS.KV_Gest = V; }
  std::int64_t KV_CodDoc() const { return VS.KV_CodDoc; }
  void SetKV_CodDoc(std::int64_t V) { VS.KV_CodDoc = V; }
  std::int64_t KV_TipDoc() const { return VS.KV_TipDoc; }
  void SetKV_TipDoc(std::int64_t V) { VS.KV_TipDoc = V; }
  pf::rtl::StringList& KV_Params() { return *FKV_Params; }

protected:
  void doConnect() override;

private:
  void ReleaseCloneCount();
  void RunExecution(const std::string& Command, bool WithTransaction);

  std::string FAdmin;
  std::string FRolFirma;
  bool FAssigned = false;
  bool FIsInPool = false;
  std::int32_t FAllocCount = 0;
  bool FNumarataClona = false;
  std::thread::id FFirClona;
  std::unique_ptr<pf::rtl::StringList> FKV_Params;
};

// --- process-wide state of the connection
extern TKalvSQLConnection* g_CurrentConnection;
extern std::int32_t g_RoleSecuring;  // -1 not read yet, 0 company roles off, other: on
extern std::string g_SessionKey;
extern std::atomic<std::int32_t> g_CloneCount;
extern std::atomic<bool> g_CloneHold;
extern bool g_RestServerMode;
extern bool g_RestQueryWarningOff;
// Counted clones made by the calling thread and still alive.
std::int32_t ThreadCloneCount();

std::int64_t CurrentCompanyCode(const TKalvSQLConnection* Connection = nullptr);
std::string CurrentCompanyShortName(const TKalvSQLConnection* Connection = nullptr);

// --- dialect rewriting and fragments
// PKG_X.MEMBER becomes PKG_X_MEMBER (the first "pkg_" normalised to upper case; only exact "PKG_" after it).
std::string PgPackageMemberNames(const std::string& Text);
// Removes an autonomous-transaction pragma (with an empty DECLARE before it and the block's COMMIT); true when one
// was removed. Raises ERangeError on a text that does not have the expected shape.
bool CutAutonomousPragma(std::string& Command);
std::string SqlNowFunc();
std::string SqlVarcharCast();
std::string SqlToDateFunc();
std::string SqlAddressCall(const std::string& Arguments, const std::string& Schema);

// Values of DBParams.ini [ORACLE] TRACE_SQL / TRACEFILE_EXT as they may go into a session statement: digits only
// for the level, [A-Za-z0-9_] for the identifier; anything else is refused (empty result).
std::string SafeTraceLevel(const std::string& Value);
std::string SafeTraceIdentifier(const std::string& Value);

// The order a PostgreSQL database gives its texts, named as pf::rtl::compareCollated names orders, from what the
// server says of it: its provider ("c" the C library, "i" ICU, "b" built in; empty before servers had providers),
// its C library collation, the locale of its other provider, the version of the ICU rules it compares with now and
// its own ICU rules. "?" and the order, when this process cannot order texts as the server does: ICU rules of
// another version or of the database's own, a locale not installed here, a provider unknown here.
std::string PgTextOrder(const std::string& Provider, const std::string& Collate, const std::string& Locale,
                        const std::string& IcuVersion, const std::string& IcuRules);

// The order the server gives the texts of a field of rows read from it: its column's or its expression's collation
// (COLLATE "C" in a Romanian database orders by bytes), named as pf::rtl::compareCollated names orders; "?" and the
// order when this process cannot order them so, or when the server could not be asked while the rows' connection
// was there; "C" for a collation of the "C" locale, which orders by bytes and changes the case of a to z only. Read
// once for all the fields of a load of rows; rows of no server order by bytes.
const std::string& FieldTextOrder(const pf::db::Field& Field);

// The session's schema (the login name) goes unquoted into SET SEARCH_PATH, CURRENT_SCHEMA and CALL texts, so it
// must be a plain identifier: a letter or "_" first, then letters, digits, "_", "$" or "#", at most 128 characters.
bool IsPlainSchemaName(const std::string& Value);

// ---------------------------------------------------------------------------------------------------------------
// Connection pool.
class TConnectionInstance : public TKalvSQLConnection {
public:
  using TKalvSQLConnection::TKalvSQLConnection;
  std::string className() const override { return "TConnectionInstance"; }
  bool MultiDocument = false;
  bool Busy = false;
  bool FirmaChanged = false;
  bool LunaChanged = false;
  bool SubunitChanged = false;
  bool UserChanged = false;
};

class TConnectionList {
public:
  TConnectionList() = default;
  ~TConnectionList();
  TConnectionList(const TConnectionList&) = delete;
  TConnectionList& operator=(const TConnectionList&) = delete;

  TConnectionInstance* GetaFreeConnection(bool IsMultiDocument);
  void ReleaseConection(TConnectionInstance* aConnection);
  void Emptylist();
  bool IsEmpty() const { return FConnectionList.empty(); }
  int Count() const { return static_cast<int>(FConnectionList.size()); }
  TConnectionInstance* Items(int i) const { return FConnectionList.at(static_cast<std::size_t>(i)).get(); }
  void ResetUserChanged();
  void ResetFirmaChanged();
  void ResetLunaChanged();
  void ResetSubunitChanged();
  void ResetAllChanged();

  std::function<void(TConnectionInstance*)> OnNewConnectioAdded;
  std::function<void(TConnectionInstance*)> OnGetAFreeConnection;

private:
  std::vector<std::unique_ptr<TConnectionInstance>> FConnectionList;
  std::int32_t FIndexUnicConn = 0;
};

extern TConnectionList* g_ConnectionPool;
extern pf::rtl::StringList* g_RecentAdded;
extern pf::rtl::StringList* g_RecentEdited;
extern TKalvSQLConnection* g_DefaultConnection;

// Runs Call, a server call on Connection, on a worker while the window thread waits until the call ends, serving its
// messages every 10 ms of waiting (counted over consecutive calls); the worker's exception is raised again here. Meanwhile the call can be cancelled on the server through
// CancelRunningCalls(). Off the window thread (load pool workers) the call simply runs in place.
void RunCallServingMessages(pf::db::Connection& Connection, const std::function<void()>& Call);
// The same; when CancelAfterSeconds is above 0 the wait asks the server to cancel the call once that time is over
// (for servers where the session cannot be given a statement timeout).
void RunCallServingMessages(pf::db::Connection& Connection, const std::function<void()>& Call,
                            int CancelAfterSeconds);
// Asks the server to cancel every call now waited for by RunCallServingMessages; true when one was asked.
bool CancelRunningCalls();

// The owner schema of a framework connection; empty for any other connection (or none).
std::string AdminOf(const pf::db::Connection* C);

// ---------------------------------------------------------------------------------------------------------------
// The road of every statement that carries text typed by a user or read from a design (a list's filter, a view
// with extra columns, the designer's column query): whatever the text calls, it can leave nothing changed.

// A statement on that road that the server refused, that was cancelled or that ran out of time; nothing it did
// stays. what() is the server's cause.
class EKalvUserSqlRefused : public pf::rtl::Exception {
public:
  using pf::rtl::Exception::Exception;
};

// The same, ended by Esc or by the time limit rather than refused by the server.
class EKalvUserSqlCancelled : public EKalvUserSqlRefused {
public:
  using EKalvUserSqlRefused::EKalvUserSqlRefused;
};

// Seconds a statement on that road may run: DBParams.ini [DB] UserSqlTimeout (default 30; 0 = no limit), read once
// per settings file (g_ConnIniName).
int UserSqlTimeoutSeconds();

// Runs Call, the server calls made for Text on Connection, in a transaction (inside one: a savepoint) begun with
// Settings in the same round trip and rolled back afterwards, waiting as every call on that road does: the window
// thread serves its messages meanwhile and CancelRunningCalls() ends the call. Any failure raises
// EKalvUserSqlRefused with UserSqlServerCause; an end by a cancel (Esc, the time limit) EKalvUserSqlCancelled.
void RunUserSqlRolledBack(pf::db::Connection& Connection, const std::string& Text, const std::string& Settings,
                          const std::function<void()>& Call);

// Runs ServerCall, the read of Text with Binds on Connection, inside a read-only transaction that is rolled back
// afterwards: outside a transaction BEGIN + SET TRANSACTION READ ONLY ... ROLLBACK (the start and its settings sent
// together where the driver takes several statements at once); inside one a savepoint (on PostgreSQL with
// transaction_read_only set for it) rolled back to; a local SQLite database is switched to query_only meanwhile.
// Before anything of it runs, a text calling a routine whose effect would outlive that transaction is refused, naming
// the routine (RefuseRoutinesActingOutside). Session settings the text made go with the rollback. On PostgreSQL the
// statement gets UserSqlTimeoutSeconds as its statement_timeout; elsewhere the wait cancels it then. Meanwhile the
// window thread serves its messages (CancelRunningCalls ends the call) and its own calls on Connection are refused:
// on the window thread a driver that serves from inside its wait (Driver::servesWhileWaiting) runs the call there;
// otherwise the call runs on a worker. A failure of the call raises EKalvUserSqlRefused with the server's cause.
void RunUserSqlReadOnly(pf::db::Connection& Connection, const std::string& Text,
                        const std::vector<pf::db::BindValue>& Binds, const std::function<void()>& ServerCall);
// Whether a statement on that road is being waited for now (its window may not start another of its own).
bool UserSqlRunning();
