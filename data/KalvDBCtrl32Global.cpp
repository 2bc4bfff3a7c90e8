/*
 * Gives the data layer its shared services: routed tracing and messages, SQL text expansion,
 * cached text decoding, the change audit and rights checks. Trace and message calls go to a route
 * in g_DataServices when one is set, otherwise to the services' own routines. Database work goes
 * through g_CurrentConnection, which must be set before a decode, a rights load, an audit write or
 * the making of a temporary view copy. The rights table and the text cache are filled on first
 * need and kept until freed, so changes on the server show only after a reload or a dropped entry.
 * InitDataLayer and DoneDataLayer, run by the ordered start-up, frame the layer's life.
 */
#include "data/KalvDBCtrl32Global.h"

#include <chrono>

#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataSource.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBTables.h"
#include "data/KalvErrors.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/dataset.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/os/ipc.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/ProcTimeContor.h"
#include "services/Texte.h"

using namespace pf::rtl;

TKalvDataServices g_DataServices;

// Private to the user: answers found there are trusted as the parser agent's own.
std::string g_ParserExchangeFolder = pf::os::privateRuntimePath("OraToPGServer");
std::function<std::string(const std::string&)> g_TranslateOraSqlToPG;
TKalvDBModule* g_ObjectModule = nullptr;
pf::db::DataSet* g_ChangeJournal = nullptr;
bool g_ChangeJournalShowSql = false;

std::function<void(const std::string&)> g_RightsModuleCaption;
std::function<void(const std::string&, const std::string&)> g_RightsOptionCaption;
std::string g_RightsModuleCaptionText;

// The three arrays run in parallel, so an entry must be added or moved at the same index in all of
// them. Index 3, for example, pairs DcPers with key CodPers and display fields "Nume;Prenume". The
// line breaks fall at different places in each array, so count entries rather than compare rows.
const char* const LookupSourceNames[22] = {
    "",          "DcNArtObj",  "DcPart",    "DcPers",   "DcContractF", "DcAgenda",     "DcParcAuto", "DcGest",
    "DcLocalit", "DcJudete",   "DcTari",    "DcMonede", "DcUtilaje",   "DcAgent",      "DcSedii",    "DcSubunit",
    "DcLocatiiG", "DcClaseCar", "DcClaseStat", "DcClaseWeb", "DcClasePart", "DcCentreCost"};
const char* const LookupKeyFields[22] = {
    "",          "CodObiect",  "CodPart",    "CodPers",    "CodContract", "CodAgenda",  "CodNParcAut", "CodGest",
    "CodLocalit", "CodJudet",  "CodTara",    "CodMoneda",  "CodUtilaj",   "CodPers",    "CodAgenda",   "CodSubunit",
    "CODLOCATIE", "CodClaseA", "CodClaseAS", "CodClaseAS", "CodClaseP",   "CodCentru"};
// Several display fields are joined with ";", the form GetTextFromServer turns into an SQL
// concatenation.
const char* const LookupDisplayFields[22] = {
    "",           "DenObiect",  "Den_Part",    "Nume;Prenume", "NrDoc;Datadoc", "DenSediu;IDSediu", "NrInreg",
    "Den_Gest",   "Den_Localit", "Den_Judet",  "Den_Tara",     "Simbol",        "NrInventar",       "Nume;Prenume",
    "DenSediu;IDSediu", "Den_Subunit", "Dennumire", "Den_ClaseA", "Den_ClaseAS", "Den_ClaseAS", "Den_ClaseP",
    "Simbol;Denumire"};

// --- routes to the services ------------------------------------------------------------------------------------

void DataTraceLine(const std::string& Prefix, const std::string& Text) {
  // Both texts are redacted before the route is chosen, so a listening host gets the same redacted
  // text as the trace facility.
  const std::string P = RedactSqlSecrets(Prefix), T = RedactSqlSecrets(Text);
  if (g_DataServices.AddTraceLine) g_DataServices.AddTraceLine(P, T);
  else AddTraceLine(P, T);
}

void DataDeniedTraceLine(const std::string& Prefix, const std::string& Text) {
  if (g_DataServices.AddDeniedTraceLine) g_DataServices.AddDeniedTraceLine(Prefix, Text);
  else AddDeniedTraceLine(Prefix, Text);
}

bool DataSqlTracingOn() {
  // A set route decides alone; the message stack's own switch is then not consulted.
  if (g_DataServices.SqlTracingOn) return g_DataServices.SqlTracingOn();
  return g_MsgStackOpen && g_MsgHolder && g_MsgHolder->TraceModeSQL();
}

void DataTraceSql(const std::string& Text) {
  // Tested first so that no redaction is done for text that would be dropped.
  if (!DataSqlTracingOn()) return;
  if (g_DataServices.TraceSql) g_DataServices.TraceSql(RedactSqlSecrets(Text));
  else TraceSql(RedactSqlSecrets(Text));
}

void DataTraceSqlTime(const std::string& Text) {
  if (!DataSqlTracingOn()) return;
  if (g_DataServices.TraceSqlTime) g_DataServices.TraceSqlTime(RedactSqlSecrets(Text));
  else TraceSqlTime(RedactSqlSecrets(Text));
}

std::uint16_t DataShowMessage(const std::string& Text, const std::string& Caption, TMsgDlgType Kind) {
  if (g_DataServices.ShowMessage) return g_DataServices.ShowMessage(Text, Caption, Kind, mbOKOnly, mbOK, 0);
  return ShowKalvMessage(Text, Caption, Kind, mbOKOnly, mbOK, 0);
}

void DataProcessMessages() {
  if (g_DataServices.ProcessMessages) g_DataServices.ProcessMessages();
}

int DataShowInfoVer(const std::string& Text, const std::string& LinkCaption, const std::string& Address, int Kind,
                    int Tag) {
  if (g_DataServices.ShowInfoVer) return g_DataServices.ShowInfoVer(Text, LinkCaption, Address, Kind, Tag);
  // Until the viewer is there the message routine answers: Yes goes on.
  const TMsgDlgType Type = Kind == 2 ? mtWarning : mtError;
  // Only kind 2 offers a choice. Any other kind is shown as an error with OK alone.
  const TMsgDlgButtons Buttons = Kind == 2 ? mbYesNo : mbOKOnly;
  const TMsgDlgBtn Default = Kind == 2 ? mbYes : mbOK;
  const std::uint16_t R = g_DataServices.ShowMessage
                              ? g_DataServices.ShowMessage(Text, LinkCaption, Type, Buttons, Default, 0)
                              : static_cast<std::uint16_t>(ShowKalvMessage(Text, LinkCaption, Type, Buttons, Default, 0));
  // 6 is the modal result of Yes. Every other result, OK included, gives 0 and so does not go on.
  return R == 6 ? 1 : 0;
}

// --- owner qualification and patterns --------------------------------------------------------------------------

namespace {

std::string ReplaceText(const std::string& S, const std::string& Old, const std::string& New) {
  return stringReplace(S, Old, New, rfReplaceAll | rfIgnoreCase);
}

// With the filter "CodPart=5", <where_filter> becomes " WHERE CodPart=5", <and_filter> becomes "
// AND CodPart=5" and <pk_code> becomes the bare condition. An empty filter makes all three vanish,
// so no dangling WHERE or AND is left. The replacements run one after another over the same text,
// so a placeholder inside the filter itself can be replaced too.
std::string ExpandFilters(std::string S, const std::string& Filter) {
  S = ReplaceText(S, "<where_filter>", Filter.empty() ? std::string() : " WHERE " + Filter);
  S = ReplaceText(S, "<and_filter>", Filter.empty() ? std::string() : " AND " + Filter);
  return ReplaceText(S, "<pk_code>", Filter);
}

std::string RemoveFilters(std::string S) {
  S = ReplaceText(S, "<where_filter>", "");
  S = ReplaceText(S, "<and_filter>", "");
  return ReplaceText(S, "<pk_code>", "");
}

}  // namespace

// With the prefix "KVZ", "Part" and "<owner>.Part" both give "KVZ.Part", while "ABC.Part" stays as
// it is. A dot anywhere in the prefix counts as its own dot, so a prefix that has one must end
// with it.
std::string QualifyWithOwner(const std::string& Prefix, const std::string& Name) {
  std::string P = Prefix;
  if (pos(".", P) == 0) P += ".";
  if (pos(".", Name) > 0) {
    // "<owner>." takes the prefix with its own dot, so the name is not written with two.
    std::string N = ReplaceText(Name, "<owner>.", P);
    // An "<owner>" not followed by a dot takes the prefix without its last character, which is the
    // dot ensured above.
    N = ReplaceText(N, "<owner>", P.substr(0, P.size() - 1));
    return ReplaceText(N, "<admin>", "ZADAZIVUZ");
  }
  return P + Name;
}

// Owner markers are dropped here, not filled in, so names resolve through the session's own schema
// search. The result is either the pattern with its filters written in or a SELECT on the view's
// temporary copy. The copy is made on the first filtered call and reused afterwards.
std::string ExpandSqlPattern(const std::string& Pattern, bool FilteringOn, const std::string& FilterText,
                             IKalvTempViewSource* View) {
  std::string S = ReplaceText(Pattern, "<owner>.", "");
  S = ReplaceText(S, "<admin>", "ZADAZIVUZ");
  // The copy is built from the text without its WHERE and AND filters, so one copy can serve every
  // later filter.
  std::string U = ReplaceText(ReplaceText(S, "<where_filter>", ""), "<and_filter>", "");
  // With filtering off the pattern runs directly, even for a view that reads from a temporary
  // copy.
  if (!FilteringOn) return RemoveFilters(S);
  S = ExpandFilters(S, FilterText);
  // The copy is for PostgreSQL only. A text still holding "WHERE 1=0" asks for no rows, so it is
  // run as it stands and no copy is filled for it.
  if (!g_PostgreSQL || !View || !View->ViewFromTemp() || pos("WHERE 1=0", S) > 0) return S;
  const std::string N = std::to_string(View->Index());
  if (!View->TempCreated()) {
    if (!g_CurrentConnection) throw pf::db::EDatabaseError("No current connection");
    // One statement each: the view's text may carry a module's extra columns and joins.
    g_CurrentConnection->ExecuteSingle("DROP TABLE IF EXISTS TMP_VIEW_" + N);
    // PRESERVE ROWS keeps the content past a commit. The copy is a snapshot: rows changed later in
    // the source tables do not appear in it.
    g_CurrentConnection->ExecuteSingle("CREATE TEMPORARY TABLE TMP_VIEW_" + N + " ON COMMIT PRESERVE ROWS AS \r" +
                                       stringReplace(U, "WHERE 1=0", ""));
    // Set only once both statements have run. If either throws, the flag stays false and the next
    // call begins again with the DROP, which tolerates a missing table.
    View->SetTempCreated(true);
  }
  // For index 3 and the filter "CodPart=5" this gives "SELECT * FROM TMP_VIEW_3 WHERE CodPart=5".
  // The filter therefore has to use the view's output column names, not table aliases from inside
  // its text.
  std::string Result = "SELECT * FROM TMP_VIEW_" + N;
  if (!FilterText.empty()) Result += " WHERE " + FilterText;
  return Result;
}

// --- SQL text properties ---------------------------------------------------------------------------------------

void TKalvDBSQLProperty::changed() {
  // The base list handles the change first, then the hook lets a derived class react; the marked
  // class sets FIsSQL there.
  pf::rtl::StringList::changed();
  ChangeHook();
}

std::string TKalvDBSQLProperty::GetSQLWithOwner() { return QualifyWithOwner(DBOwnerPrefix, trim(text())); }

// Changing the filter or its switch does not go through changed(), so it never marks the text as
// SQL.
void TKalvDBSQLProperty::SetSimpleFilter(const std::string& Value) {
  if (Value != FSimpleFilter) FSimpleFilter = Value;
}

void TKalvDBSQLProperty::SetFilteringEnabled(bool Value) {
  if (Value != FFilteringEnabled) FFilteringEnabled = Value;
}

// Unlike the base class, this treats the text as a whole statement: it is not trimmed, and no
// prefix is put in front of it. The prefix replaces "<owner>" exactly as it stands, so the dot in
// "<owner>.Part" comes from the text.
std::string TKalvDBMarkedSQLProperty::GetSQLWithOwner() {
  return ReplaceText(ReplaceText(text(), "<owner>", DBOwnerPrefix), "<admin>", "ZADAZIVUZ");
}

// Filtering starts off, so until it is enabled the filter placeholders are simply removed.
TKalvDBPatternSQLProperty::TKalvDBPatternSQLProperty() {
  FSimpleFilter.clear();
  FFilteringEnabled = false;
}

std::string TKalvDBPatternSQLProperty::GetSQLWithOwner() {
  const std::string S = TKalvDBMarkedSQLProperty::GetSQLWithOwner();
  return FFilteringEnabled ? ExpandFilters(S, FSimpleFilter) : RemoveFilters(S);
}

// --- server texts ----------------------------------------------------------------------------------------------

namespace {

using TTextsByFields = std::map<std::string, std::string>;
using TTextsByKey = std::map<std::int64_t, TTextsByFields>;
// Nested as table, then key value, then display field list, down to the decoded text. It is
// created on first use; null means nothing is cached.
std::unique_ptr<std::map<std::string, TTextsByKey>> s_ServerTexts;

}  // namespace

std::string GetTextFromServer(const std::string& Table, const std::string& KeyField, const std::string& DisplayFields,
                              std::int64_t KeyValue, const std::string& Separator, bool UpperNames) {
  if (g_ProcCounters) ProcTimeStart(*g_ProcCounters, "GetTextFromServer");
  // The destructor stops the time counter on every way out: a cache hit, a decoded answer or a
  // failure.
  struct Stop {
    ~Stop() {
      if (g_ProcCounters) ProcTimeStop(*g_ProcCounters, "GetTextFromServer");
    }
  } StopCounter;
  const std::string T = UpperNames ? upperCase(Table) : Table;
  const std::string K = UpperNames ? upperCase(KeyField) : KeyField;
  const std::string D = UpperNames ? upperCase(DisplayFields) : DisplayFields;
  if (!s_ServerTexts) s_ServerTexts = std::make_unique<std::map<std::string, TTextsByKey>>();
  // Missing levels are created here, even if the decode then fails. The reference stays valid
  // while other entries are added, because std::map does not move its nodes, but freeing the cache
  // would invalidate it.
  TTextsByFields& Level = (*s_ServerTexts)[T][KeyValue];
  if (auto It = Level.find(D); It != Level.end()) return It->second;
  try {
    // The field list becomes one SQL expression: "DENSEDIU;IDSEDIU" turns into "DENSEDIU ||
    // Chr(13) || IDSEDIU" for the separator "#", and into "DENSEDIU ||';'|| IDSEDIU" for any other
    // separator.
    const std::string E = stringReplace(D, ";", Separator == "#" ? " || Chr(13) || " : " ||';'|| ");
    TKalvDBStoredProc P;
    P.setConnection(g_CurrentConnection);
    P.SetProcName("PKG_DECODE.DODECODE");
    if (!P.prepared()) P.prepare();
    // Parameters go by position: 0 receives the answer, 1 to 4 carry table, key field, expression
    // and key value.
    P.params()[1].setAsString(T);
    P.params()[2].setAsString(K);
    P.params()[3].setAsString(E);
    P.params()[4].setAsLargeInt(KeyValue);
    P.ExecProc();
    std::string Result = P.params()[0].asString();
    // A version number loses its trailing zeros and gets a decimal comma, so "2.50" is returned as
    // "2,5". The comparison ignores case because D may have been upper-cased above.
    if (g_PostgreSQL && sameText(D, "Versiune")) {
      while (!Result.empty() && Result.back() == '0') Result.pop_back();
      Result = stringReplace(Result, ".", ",");
    }
    // Reached only after a successful call, so an empty answer from the server is cached while a
    // failure is asked again next time.
    Level[D] = Result;
    return Result;
  } catch (...) {
    return {};
  }
}

void GetTextFromServer(std::string& Text, const std::string& Table, const std::string& KeyField,
                       const std::string& DisplayFields, std::int64_t KeyValue, const std::string& Separator,
                       bool UpperNames) {
  Text = GetTextFromServer(Table, KeyField, DisplayFields, KeyValue, Separator, UpperNames);
}

void FreeServerTextCache() { s_ServerTexts.reset(); }

// Forgets all texts of one key, whatever their display fields, so the next request decodes them
// afresh. Call it after a record changes. The table name is upper-cased, as it is for entries made
// with UpperNames.
void DropServerTextCacheId(const std::string& Table, std::int64_t KeyValue) {
  if (!s_ServerTexts) return;
  auto T = s_ServerTexts->find(upperCase(Table));
  if (T == s_ServerTexts->end()) return;
  auto K = T->second.find(KeyValue);
  if (K != T->second.end()) K->second.clear();
}

// --- change audit ----------------------------------------------------------------------------------------------

namespace {

std::string Column(pf::db::DataSet& D, int i) { return D.fields(i)->asString(); }

}  // namespace

// Works in three passes: collect the table's journal rows as bound parameters, insert them in one
// transaction, then remove them from the journal. Columns are read by position (user, table,
// field, old value, new value, explanation), hence the minimum of six. The journal's cursor is
// moved, and the table's rows leave the journal only after the commit.
void WriteChangeAudit(const std::string& Table, std::int64_t MasterCode) {
  pf::db::DataSet* J = g_ChangeJournal;
  if (!J || !J->active() || J->isEmpty() || J->fieldCount() < 6) return;
  std::string T = upperCase(Table);
  // Cuts everything up to and including "TMP_", so a temporary table is logged under its base
  // name. In "KVZ.TMP_PART" the marker is at position 5, so 5 + 3 = 8 characters go and "PART"
  // remains.
  if (const std::size_t P = pos("TMP_", T); P > 0) T.erase(0, P + 3);
  // Every value travels as a bound parameter of one single-statement insert: nothing the user typed is ever part
  // of a statement's text, so no rewriting pass (owner names, package members) and no quoting can change it.
  const std::string Insert =
      "Insert into Pass_MODIF (datamodif,persmodif,codmaster,tablename,fieldname,oldvalue,newvalue,explic) "
      "Values (" + SqlNowFunc() + ", :persmodif, :codmaster, :tablename, :fieldname, :oldvalue, :newvalue, :explic)";
  std::vector<pf::db::Params> Rows;
  J->first();
  while (!J->eof()) {
    // The comparison is exact and T is in upper case, so journal rows must hold the upper-case
    // base name to be found.
    if (Column(*J, 1) == T) {
      pf::db::Params P;
      // The user code is a number: anything else is written as NULL.
      std::int64_t User = 0;
      if (tryStrToInt64(Column(*J, 0), User)) P.add("persmodif", pf::db::ftLargeint).setAsLargeInt(User);
      else P.add("persmodif", pf::db::ftLargeint).clear();
      P.add("codmaster", pf::db::ftLargeint).setAsLargeInt(MasterCode);
      P.add("tablename", pf::db::ftString).setAsString(T);
      P.add("fieldname", pf::db::ftString).setAsString(Column(*J, 2));
      P.add("oldvalue", pf::db::ftString).setAsString(Column(*J, 3));
      P.add("newvalue", pf::db::ftString).setAsString(Column(*J, 4));
      P.add("explic", pf::db::ftString).setAsString("[" + g_UserShortName + "]" + Column(*J, 5));
      Rows.push_back(std::move(P));
    }
    J->next();
  }
  // With no row for this table, no transaction is opened and no message appears.
  if (Rows.empty()) return;
  if (g_ChangeJournalShowSql) DataShowMessage(Insert, "NotifyModif POST!", mtInformation);
  bool Written = false;
  try {
    if (!g_CurrentConnection) throw pf::db::EDatabaseError("No current connection");
    TKalvSQLConnection& C = *g_CurrentConnection;
    // One transaction for all rows: either the whole set is written or none of it, which is what
    // lets the journal rows be removed together afterwards. A failure to start it skips the
    // rollback below.
    C.startTransaction();
    try {
      for (const pf::db::Params& P : Rows) C.ExecuteSingle(Insert, &P);
      C.commit();
    } catch (...) {
      try {
        // An error during the rollback is swallowed so that the original one is rethrown and
        // reported.
        if (C.inTransaction()) C.rollback();
      } catch (...) {
      }
      throw;
    }
    Written = true;
  } catch (const std::exception&) {
    const std::string Text =
        MLCtrl32 ? MLCtrl32->mlEroareLaSalvareNotifymodifPentruTabelaS.Text()
                 : std::string("Eroare la salvare NotifyModif pentru tabela \"%s\"!#");
    const std::string Caption = MLCtrl32 ? MLCtrl32->mlNotifymodifError.Text() : std::string("NotifyModif error!");
    DataShowMessage(stringReplace(Text, "%s", T, rfNone), Caption, mtError);
  }
  if (!Written) return;  // rows that were not written stay in the journal for the next save
  J->first();
  while (!J->eof()) {
    // The loop relies on remove() leaving the cursor on the following row; calling next() as well
    // would skip that row.
    if (Column(*J, 1) == T) J->remove();
    else J->next();
  }
}

void DiscardChangeJournal() {}

// Lets a caller assign fields without knowing the state: a data set already in edit or insert is
// left alone, so a new record stays an insert.
void EnsureEditState(pf::db::DataSet* DataSet) {
  if (!DataSet) return;
  const pf::db::DataSetState S = DataSet->state();
  if (S != pf::db::dsEdit && S != pf::db::dsInsert) DataSet->edit();
}

// --- rights ----------------------------------------------------------------------------------------------------

namespace {

// Null means not loaded, which is what makes RightLevel load it.
std::unique_ptr<pf::db::MemTable> s_Rights;

std::string ShownModule(const std::string& M) {
  if (M == "DWH") return "KVZBuilder(BLD)";
  if (M == "?") return {};
  return M;
}

}  // namespace

pf::db::MemTable* RightsTable() { return s_Rights.get(); }

void FreeRights() {
  if (s_Rights && s_Rights->active()) s_Rights->close();
  s_Rights.reset();
}

// The old table is released first and the new one is published only when complete. A failed load
// thus leaves no table, the error reaches the caller, and the next RightLevel tries again. The
// elapsed time is traced on both success and failure.
void LoadRights(std::int32_t UserCode) {
  const DateTime Start = now();
  auto Trace = [&] { DataTraceLine("crono=" + formatDateTime("nn:ss:zzz", DateTime(now() - Start)) + " End ", "GetDrepturi "); };
  try {
    FreeRights();
    auto Rights = std::make_unique<pf::db::MemTable>();
    std::unique_ptr<pf::db::DataSet> Source;
    std::unique_ptr<pf::db::MemTable> Copy;
    if (g_PostgreSQL) {
      auto Q = std::make_unique<TKalvDBSQLTable>();
      Q->setConnection(g_CurrentConnection);
      // The column order matters, since RightLevel reads the level as field 1, here gf.acces. The
      // LEFT JOIN keeps a granted right even when its function row is missing; its name is then
      // null.
      const char* const Lines[] = {"SELECT ",
                                   "  gf.codexternfunctie, ",
                                   "  gf.acces, ",
                                   "  f.Prot, ",
                                   "  f.denfunctie, ",
                                   "  f.ordine, ",
                                   "  f.modul, ",
                                   "  f.tipfunctie, ",
                                   "  f.obs, ",
                                   "  f.date_liste ",
                                   "FROM ",
                                   "   utilizator u ",
                                   "   INNER JOIN grupfunctie gf ON  u.codgruputilizator = gf.codgrupuser ",
                                   "   LEFT JOIN functie f ON  gf.codfunctie = f.codfunctie ",
                                   "WHERE",
                                   "    u.codutilizator = "};
      std::string Sql;
      // Each piece but the last ends with a carriage return, so the user code follows "= "
      // directly.
      for (std::size_t i = 0; i < std::size(Lines); ++i) Sql += std::string(Lines[i]) + (i + 1 < std::size(Lines) ? "\r" : "");
      Q->setSql(Sql + std::to_string(UserCode));
      Q->open();
      Source = std::move(Q);
    } else {
      auto P = std::make_unique<TKalvDBStoredProc>();
      P->setConnection(g_CurrentConnection);
      P->SetProcName("ZADAZIVUZ.PKG_USERFIRME.GET_DREPTURI_USER");
      if (!P->prepared()) P->prepare();
      P->params()[1].setAsLargeInt(UserCode);
      P->open();
      Copy = std::make_unique<pf::db::MemTable>();
      Copy->copyDataFrom(*P);
      if (!Copy->active()) Copy->open();
      Source = std::move(P);
    }
    // Reads from the in-memory copy when the stored procedure branch made one, otherwise from the
    // open query.
    pf::db::DataSet& From = Copy ? static_cast<pf::db::DataSet&>(*Copy) : *Source;
    Rights->copyFieldDefs(From);
    Rights->createDataSet();
    Rights->setLogChanges(false);
    Rights->indexDefs().add("CodExternFunctie", "CodExternFunctie");
    // findKey searches through the active index, so the lookups by function code depend on this
    // one.
    Rights->setIndexName("CodExternFunctie");
    // Values are matched by column position, which holds because the field definitions were just
    // copied from the same source.
    Rights->appendRecordsByPosition(From);
    s_Rights = std::move(Rights);
  } catch (...) {
    Trace();
    throw;
  }
  Trace();
}

// Returns the user's level as a bit mask, 0 for a code not in the table. Loads the rights on first
// use, so it can throw what LoadRights throws. The module "@" leaves the module caption untouched.
std::int32_t RightLevel(const std::string& Code, bool ShowOption, const std::string& Module) {
  // 2147483647 has all 31 lower bits set, so user code 0 passes each single-bit test without the
  // table being loaded.
  if (g_UserCode == 0) return 2147483647;
  std::int32_t Result = 0;
  if (Module != "@" && g_RightsModuleCaption) {
    try {
      // The caption is only a display, so a failure in the host's routine must not decide a right;
      // the same holds for the option caption below.
      g_RightsModuleCaption(ShownModule(Module));
    } catch (...) {
    }
  }
  if (!s_Rights) LoadRights(g_UserCode);
  // A hit leaves the cursor on the right's row, which RightName uses.
  if (s_Rights->findKey({Value(trim(Code))})) {
    Result = static_cast<std::int32_t>(s_Rights->fields(1)->asInteger());
    if (ShowOption && g_RightsOptionCaption) {
      try {
        pf::db::Field* Name = s_Rights->findField("DenFunctie");
        g_RightsOptionCaption(trim(Code), Name ? Name->asString() : std::string());
      } catch (...) {
      }
    }
  }
  return Result;
}

// Falls back to the code itself when the table is not loaded, a column is missing or the code is
// unknown. It never loads the table.
std::string RightName(const std::string& Code) {
  if (!s_Rights || !s_Rights->active()) return Code;
  pf::db::Field* C = s_Rights->findField("CodExternFunctie");
  pf::db::Field* N = s_Rights->findField("DenFunctie");
  if (!C || !N) return Code;
  // After a RightLevel call the cursor is usually on this row already, which saves a search.
  if (!s_Rights->isEmpty() && C->asString() == Code) return N->asString();
  if (s_Rights->findKey({Value(trim(Code))})) return N->asString();
  return Code;
}

// True means allowed, and an empty code is always allowed. A refusal is only traced; no message is
// shown.
bool CheckRightBits(const std::string& Code, const std::string& Module, std::int32_t Bits) {
  if (Code.empty()) return true;
  const std::int32_t L = RightLevel(Code, Module != "@", Module);
  // All requested bits must be present: level 5 passes for Bits 4, but for Bits 6 only 4 remains,
  // so it is refused.
  if ((L & Bits) != Bits) {
    DataDeniedTraceLine("Denied:" + RightName(Code), " (" + Module + ")");
    return false;
  }
  return true;
}

// Shows the refusal and traces it, but checks nothing itself; the caller has already decided.
void ShowRightDenied(const std::string& Code, const std::string& Module) {
  const std::string Text = MLCtrl32 ? MLCtrl32->mlAccesInterzis________________________nuAiDreptulLaAceastaOptiune.Text()
                                    : std::string("ACCES INTERZIS !#________________________##Nu ai dreptul la aceasta optiune.");
  const std::string Caption = MLCtrl32 ? MLCtrl32->mlSistemDeSecuritate.Text() : std::string("Sistem de securitate");
  DataShowMessage(Text, Caption, mtInformation);
  DataDeniedTraceLine("Denied:" + RightName(Code), " (" + (Module == "DWH" ? std::string("KVZBuilder(BLD)") : Module) + ")");
}

// True means refused, the reverse of CheckRightBits, and the user is told. An empty code is never
// refused.
bool CheckRightDenied(const std::string& Code, const std::string& Module) {
  if (Code.empty()) return false;
  const std::int32_t L = RightLevel(Code, Module != "@", Module);
  bool Denied = false;
  // Only the lowest bit decides here: level 6 is refused, level 1 is let through.
  if ((L & 1) == 0) {
    Denied = true;
    ShowRightDenied(Code, Module);
  }
  // RightLevel may have put the module's name in the caption; the standing text is restored
  // whether or not access was refused.
  if (g_RightsModuleCaption) {
    try {
      g_RightsModuleCaption(g_RightsModuleCaptionText);
    } catch (...) {
    }
  }
  return Denied;
}

// --- start and end ---------------------------------------------------------------------------------------------

// Every class of the layer that a description may name is registered here, at start: a registration left to a
// unit's own static start would be dropped from a program that uses nothing else of that unit.
void RegisterDataLayerClasses() {
  RegisterSqlTableClasses();
  RegisterDocumentTableClasses();
  RegisterDataSourceClasses();
  RegisterDataConnectionClass();
  RegisterDataViewClasses();
  RegisterModuleClasses();
}

// Each global object is created only when its pointer is null, so objects already in place are
// kept.
void InitDataLayer() {
  if (!g_KalvGlobalException) g_KalvGlobalException = new TKalvGlobalException();
  RegisterDataLayerClasses();
  InitDocumentTables();
  if (!g_ConnectionPool) g_ConnectionPool = new TConnectionList();
  if (!g_RecentAdded) g_RecentAdded = new StringList();
  if (!g_RecentEdited) g_RecentEdited = new StringList();
  // The connection is looked up at each call, not captured, so the routine follows a later change
  // of the current connection.
  g_ClearDocumentContext = [] {
    if (g_CurrentConnection) g_CurrentConnection->ClearDocumentContext();
  };
}

// The pointers are set to null after deletion, so a later InitDataLayer creates the objects anew.
void DoneDataLayer() {
  FreeRights();
  FreeServerTextCache();
  delete g_ConnectionPool;
  g_ConnectionPool = nullptr;
  delete g_RecentAdded;
  g_RecentAdded = nullptr;
  delete g_RecentEdited;
  g_RecentEdited = nullptr;
  delete g_KalvGlobalException;
  g_KalvGlobalException = nullptr;
  g_SessionKey.clear();
}

void RegisterDataUnits() { pf::rtl::Startup::add(200, "data.layer", InitDataLayer, DoneDataLayer); }

namespace {
// The initializer exists for its side effect: it registers the layer before main runs, and the
// comma expression supplies the value.
[[maybe_unused]] const bool dataUnitsRegistered = (RegisterDataUnits(), true);
}  // namespace
