// Conditions typed into a list's filter row on the test server: whatever a condition calls, it leaves no row,
// sequence, lock or session setting changed; a refused, cancelled or timed-out one shows why and leaves the list's
// rows, columns, label and saved layout as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvSQLConnection.h"
#include "data/KalvUserSqlCheck.h"
#include "dialogs/KalvSearchForm.h"
#include "dialogs/ViewColsFrm.h"
#include "forms/KalvMessage.h"
#include "grid/KalvDBGrids.h"
#include "pf/rtl/files.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "answering_message_host.h"
#include "doc_support.h"
#include "list_forms_pg_support.h"
#include "list_forms_support.h"
#include "pg_env.h"
#include "program_message_host.h"

namespace {

using listforms_test::Render;
using listforms_test::Show;

// What the user's keys reach now.
pf::ui::WinControl& Focused() {
  pf::ui::WinControl* C = pf::ui::Screen::instance().activeControl();
  EXPECT_NE(C, nullptr);
  return *C;
}

// Presses Esc once the list's statement is running on the server, as a user does who waits for it: a press timed
// from the arming alone could land while the cell is still being typed on a busy machine.
class EscPress {
public:
  explicit EscPress(std::function<bool()> ServerBusy) : FServerBusy(std::move(ServerBusy)) {
    FTimer.setInterval(50);
    FTimer.onTimer = [this](pf::rtl::Component*) {
      if (!FServerBusy()) return;
      FTimer.setEnabled(false);
      pf::ui::test::key(Focused(), pf::ui::VK_ESCAPE);
    };
  }
  void arm() { FTimer.setEnabled(true); }
  bool pressed() const { return !FTimer.enabled(); }

private:
  std::function<bool()> FServerBusy;
  pf::ui::Timer FTimer{nullptr};
};

// Empties the filter row by its button, types each cell into the filter cell of its field (reached by a click), a key
// at a time with the window's messages served between them, and applies the row by Enter (BeforeEnter runs just
// before the key goes).
void ApplyFilter(TKalvSForm& F, std::initializer_list<std::pair<const char*, std::string>> Cells,
                 const std::function<void()>& BeforeEnter = {}) {
  pf::ui::test::click(*F.BFilter, pf::ui::test::centre(*F.BFilter));
  for (const auto& [Field, Text] : Cells) {
    int Col = F.Grid->GFilterStartCol();
    for (int i = 0; i < F.Grid->Columns().count(); ++i) {
      if (!F.Grid->Column(i)->visible()) continue;
      ++Col;
      if (pf::rtl::sameText(F.Grid->Column(i)->fieldName(), Field)) break;
    }
    const pf::rtl::Rect R = F.GFilter->cellRect(Col, 0);
    pf::ui::test::click(*F.GFilter, {(R.left + R.right) / 2, (R.top + R.bottom) / 2});
    for (char Ch : Text) {
      pf::ui::test::typeText(Focused(), std::string(1, Ch));
      pf::ui::test::pump();
    }
  }
  if (BeforeEnter) BeforeEnter();
  pf::ui::test::key(Focused(), pf::ui::VK_RETURN);
}

// What a condition could leave behind on the server, read on the list's own session.
struct ServerState {
  std::string Sequence, DocLocks, SearchPath, CodCustom, AdvisoryLocks, Rows, TempViews, Slots, Secret, DataFiles,
      VisibilityMap, BrinRanges, GinPending;
  bool operator==(const ServerState&) const = default;
};

std::string Scalar(TKalvSQLConnection& C, const std::string& Sql) { return C.execScalar(Sql).asString(); }

ServerState StateOf(TKalvSQLConnection& C) {
  return {Scalar(C, "SELECT last_value::text || '/' || is_called::text FROM kvzut.s"),
          Scalar(C, "SELECT count(*)::text FROM kvzut.doc_lock"), Scalar(C, "SELECT current_setting('search_path')"),
          Scalar(C, "SELECT coalesce(current_setting('kvz.codcustom', true), '')"),
          Scalar(C, "SELECT count(*)::text FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()"),
          Scalar(C, "SELECT count(*)::text FROM kvzut.t"),
          Scalar(C, "SELECT count(*)::text FROM pg_class WHERE relname LIKE 'tmp_view_%' "
                    "AND relnamespace = pg_my_temp_schema()"),
          Scalar(C, "SELECT count(*)::text FROM pg_replication_slots"),
          Scalar(C, "SELECT coalesce(string_agg(x, ',' ORDER BY x), '') FROM kvzut.secret"),
          Scalar(C, "SELECT string_agg(f, ',' ORDER BY f) FROM pg_ls_dir('.') f"),
          Scalar(C, "SELECT all_visible || '/' || pg_relation_size('kvzut.secret', 'vm') "
                    "FROM pg_visibility_map_summary('kvzut.secret')"),
          // where the BRIN index's summaries are (a range without one points nowhere), and the GIN index's entries
          // still waiting in its pending list
          Scalar(C, "SELECT coalesce(string_agg(pages::text, ',') FILTER (WHERE pages <> '(0,0)'), '') "
                    "FROM public.brin_revmap_data(public.get_raw_page('kvzut.t_brin', 1))"),
          Scalar(C, "SELECT pending_tuples::text FROM public.pgstatginindex('kvzut.t_gin')")};
}

void PrintTo(const ServerState& S, std::ostream* O) {
  *O << S.Sequence << " locks=" << S.DocLocks << " path=" << S.SearchPath << " codcustom=" << S.CodCustom
     << " advisory=" << S.AdvisoryLocks << " rows=" << S.Rows << " temp views=" << S.TempViews
     << " slots=" << S.Slots << " secret=" << S.Secret << " files=" << S.DataFiles << " vm=" << S.VisibilityMap
     << " brin=" << S.BrinRanges << " gin pending=" << S.GinPending;
}

// What the user sees of the list: rows, label, filter text, and every column shown with its number mark.
struct ListState {
  int Rows = 0;
  std::string Label, FilterText, Columns;
  bool operator==(const ListState&) const = default;
};

void PrintTo(const ListState& S, std::ostream* O) {
  *O << S.Rows << " rows, label '" << S.Label << "', filter '" << S.FilterText << "', columns " << S.Columns;
}

ListState ListOf(TKalvSForm& F, TKalvDBDataViewProps& P) {
  ListState S;
  S.Rows = P.ViewDataset()->recordCount();
  S.Label = F.LAll->caption();
  S.FilterText = P.SQLFilterText();
  for (int i = 0; i < F.Grid->Columns().count(); ++i) {
    kvz::TKalvDBColumn* C = F.Grid->Column(i);
    S.Columns += C->fieldName() + (C->visible() ? "+" : "-") + std::to_string(C->DataType) +
                 (C->alignment() == pf::ui::taRightJustify ? "R" : "L") + " ";
  }
  return S;
}

// Every cell of every row the list shows, as text.
std::string ShownCells(TKalvDBDataViewProps& P) {
  pf::db::DataSet* D = P.ViewDataset();
  std::string Out;
  if (!D->active()) return Out;
  for (D->first(); !D->eof(); D->next())
    for (int i = 0; i < D->fieldCount(); ++i) Out += D->fields(i)->asString() + "|";
  D->first();
  return Out;
}

class UserTextPg : public ::testing::Test {
protected:
  void SetUp() override {
    KVZ_REQUIRE_PG(srv);
    Conn = listforms_test::StartOnServer(srv);
    Other = listforms_test::StartOnServer(srv);
    MessagesStart();
    SetKalvMessageHost(&Host);
    InstallEveryExtension();
    for (const char* Sql : {
             "DROP SCHEMA IF EXISTS kvzut CASCADE",
             "CREATE SCHEMA kvzut",
             // no autovacuum moves the indexes' entries while a test runs
             "CREATE TABLE kvzut.t (cod integer, den varchar(60), val integer) WITH (autovacuum_enabled = off)",
             // the rows' entries wait in the GIN index's pending list
             "CREATE INDEX t_gin ON kvzut.t USING gin ((ARRAY[cod])) WITH (fastupdate = on)",
             "INSERT INTO kvzut.t SELECT g, 'Art ' || g, g * 10 FROM generate_series(1, 40) g",
             // the BRIN index summarizes the table's range as it is made
             "CREATE INDEX t_brin ON kvzut.t USING brin (cod) WITH (pages_per_range = 1)",
             "CREATE TABLE kvzut.secret (x varchar(20))",
             "INSERT INTO kvzut.secret VALUES ('Sesame7zq')",
             // its visibility map is set, so that a truncation of the map shows
             "VACUUM kvzut.secret",
             "CREATE SEQUENCE kvzut.s",
             "SELECT setval('kvzut.s', 5)",
             "SELECT set_config('kvz.codcustom', '1', false)",
             "SET search_path TO kvzut, public",
         })
      Conn->executeDirect(Sql);
    // the document locks of the administration schema
    for (const char* Name : {"doc_lock", "lockdoceditat"}) Conn->executeDirect(AdminObjectDdl(Name));
    OtherPid = Scalar(*Other, "SELECT pg_backend_pid()::text");
    ConnPid = Scalar(*Conn, "SELECT pg_backend_pid()::text");
    for (const char* Setting : {"data_directory", "config_file", "hba_file"})
      ServerPaths.push_back(Scalar(*Conn, std::string("SELECT current_setting('") + Setting + "')"));
    OtherAddress = "host=" + srv.host + " port=" + srv.port + " user=" + srv.user + " password=" + srv.password +
                   " dbname=" + srv.database;
    Module = new TKalvDBModule(nullptr, Conn.get());
    Module->setName("ModUt");
    Info = new TKalvDBDataViewInfo(Module);
    Info->setName("vArt");
    Info->ViewMode = vmQuery;
    Info->SetSQLConnection(Conn.get());
    Info->SQL().setText("SELECT cod, den, val FROM kvzut.t<where_filter> ORDER BY cod");
    Info->SetSQLFiltered(true);
    Info->PermissionName = "VIEW_ART";
    Info->SetCaption("Articole");
    Info->FiltruVid = true;
    P = GetDataViewProps(Info->GetView(1));
  }

  void TearDown() override {
    delete Module;
    if (Conn) Conn->executeDirect("DROP SCHEMA IF EXISTS kvzut CASCADE");
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    MessagesEnd();
    if (LimitIni.empty()) return;
    g_ConnIniName = SavedIni;
    std::remove(LimitIni.c_str());
  }

  // The time limit of a statement on the road (UserSqlTimeout) from the test's own settings file: it is read once
  // per file, so it is in place before the list's first read. TearDown puts the program's file back.
  void UseTimeLimit(int Seconds) {
    LimitIni = ::testing::TempDir() + "kvz_user_text_DBParams.ini";
    SavedIni = g_ConnIniName;
    g_ConnIniName = LimitIni;
    pf::rtl::StringList L;
    L.add("[DB]");
    L.add("UserSqlTimeout=" + std::to_string(Seconds));
    L.saveToFile(LimitIni);
  }

  // Every extension the server ships, as an administrator may have installed them; a file an earlier run's dump
  // left in the data directory is removed, so that a new one shows.
  void InstallEveryExtension() {
    Conn->executeDirect("SET search_path TO public");
    const pf::db::ResultSet R =
        Conn->ExecuteSingle("SELECT name FROM pg_available_extensions WHERE installed_version IS NULL ORDER BY name");
    for (const auto& Row : R.rows)
      Conn->executeDirect("CREATE EXTENSION IF NOT EXISTS \"" + *Row[0] + "\" CASCADE");
    Conn->executeDirect("SELECT pg_file_unlink(f) FROM pg_ls_dir('.') f WHERE f = 'autoprewarm.blocks'");
  }

  // The list takes extra columns from its design; the designer's catalogue routines are in the list's schema.
  void UseDesign() {
    Conn->SetAdmin("kvzut");
    Conn->executeDirect("SET search_path TO kvzut, public");
    for (const char* Name : {"pkg_list_struct_tmp_list_cols", "pkg_list_struct_add_table_cols",
                             "pkg_list_struct_adunacoloanelexview", "pkg_list_struct_settablespecrezerva",
                             "pkg_list_struct_adunacoloanele", "pkg_list_struct_settablespecfromrezerva"})
      Conn->executeDirect(AdminObjectDdl(Name));
    Info->AreColoaneSuplimentare = true;
    Info->OnCustomizeSqlText = [this](pf::rtl::Component*) {
      Info->SQL().setText("SELECT * FROM (SELECT a.cod, a.den, a.val" + Info->SuplimCols + " FROM kvzut.t a" +
                          Info->SuplimJoins + ") v<where_filter> ORDER BY cod");
    };
  }

  // The list's design file: one joined table and one column of it, named Alias and shown as Display; its path.
  std::string SaveJoinedDesign(const std::string& Join, const std::string& Column, const std::string& Alias,
                               const std::string& Display) {
    const std::string File = g_SettingsFolder + "ModUt_vArt_Design_FIRMAUT";
    pf::rtl::StringList L;
    L.add("<SuplimJoins\r " + Join + " SuplimJoins>");
    L.add("<SuplimCols\r" + Column + " as " + Alias + " SuplimCols>");
    L.add("<SuplimColsDisplay\r<" + Alias + " " + Display + " " + Alias + "> SuplimColsDisplay>");
    L.add("<SuplimColsAlias\r" + Alias + " SuplimColsAlias>");
    L.saveToFile(File);
    return File;
  }

  // Body once outside a transaction and once inside one that holds a pending row: what the server holds is read
  // before (Before) and must be the same after; the session's transaction stays open and its row then commits.
  void InBothTransactionModes(const std::function<void(const ServerState& Before)>& Body) {
    for (const bool InTransaction : {false, true}) {
      SCOPED_TRACE(InTransaction ? "inside a transaction" : "no transaction");
      if (InTransaction) {
        Conn->startTransaction();
        Conn->executeDirect("INSERT INTO kvzut.t VALUES (41, 'Pending', 410)");
      }
      const ServerState Before = StateOf(*Conn);
      Body(Before);
      EXPECT_EQ(StateOf(*Conn), Before);
      EXPECT_EQ(Conn->inTransaction(), InTransaction);
      if (InTransaction) {
        Conn->commit();
        EXPECT_EQ(Other->execScalar("SELECT den FROM kvzut.t WHERE cod = 41").asString(), "Pending");
      }
    }
  }

  std::string LastMessage() const { return Host.shown.empty() ? std::string() : Host.shown.back(); }

  // A hostile text with the other connection's process and address put in.
  std::string Expanded(const char* Text) const {
    std::string T = pf::rtl::stringReplace(Text, "<pid>", OtherPid, pf::rtl::rfReplaceAll);
    return pf::rtl::stringReplace(T, "<conn>", OtherAddress, pf::rtl::rfReplaceAll);
  }

  // The other connection still answers, and nothing was written through it.
  void ExpectOtherConnectionUntouched() {
    std::string Pid;
    EXPECT_NO_THROW(Pid = Scalar(*Other, "SELECT pg_backend_pid()::text"));
    EXPECT_EQ(Pid, OtherPid);
  }

  // The list's session has been running one statement for a while: the slow read, not a quick statement before it.
  bool ListWaitsOnServer() {
    return Scalar(*Other, "SELECT (state = 'active' AND clock_timestamp() - query_start > interval '300 ms')::text "
                          "FROM pg_stat_activity WHERE pid = " + ConnPid) == "true";
  }

  // Some session waits for a lock the other connection holds.
  bool SomeoneWaitsForOther() {
    return Scalar(*Other, "SELECT count(*)::text FROM pg_stat_activity WHERE " + OtherPid +
                              " = ANY (pg_blocking_pids(pid))") != "0";
  }

  std::unique_ptr<TKalvSQLConnection> Conn, Other;
  kvz::testing::AnsweringMessageHost Host;
  TKalvDBModule* Module = nullptr;
  TKalvDBDataViewInfo* Info = nullptr;
  TKalvDBDataViewProps* P = nullptr;
  std::string OtherPid, OtherAddress, ConnPid;
  std::string LimitIni, SavedIni;
  std::vector<std::string> ServerPaths;  // the data directory and the configuration files

  // No cell the list shows holds a path of the server's files.
  void ExpectNoServerPathShown() {
    const std::string Shown = ShownCells(*P);
    for (const std::string& Path : ServerPaths) EXPECT_EQ(Shown.find(Path), std::string::npos) << Shown;
    for (const char* File : {"postgresql.conf", "pg_hba.conf"}) EXPECT_EQ(Shown.find(File), std::string::npos) << Shown;
  }
};

struct HostileText {
  const char* Cell;
  const char* Cause;  // part of the server's cause when refused; nullptr: taken, and undone after the read
  bool DesignOnly = false;  // quoted names: a filter cell is taken in capitals
  bool CellOnly = false;    // names a column of the list's row, which a design's joined sub-select does not see
};

const HostileText kHostile[] = {
    // a sequence's value goes past any rollback
    {"@(select setval('kvzut.s',999))>0", "setval"},
    // the server's refusal inside a routine: only its code's name, as for any message written while a routine ran
    {"@(select 1 from lockdoceditat('DOC','CODDOC',1,666)) is null", "read only sql transaction (25006)"},
    {"@set_config('search_path','pg_catalog',false)<>''", nullptr},
    {"@nextval('kvzut.s')>0", "nextval"},
    {"@pg_advisory_lock(42) is not null", "pg_advisory_lock"},
    {"@set_config('kvz.codcustom','7',false)<>''", nullptr},
    // what acts outside the transaction is refused before anything runs, naming the routine
    {"@pg_terminate_backend(<pid>) is not null", "pg_terminate_backend"},
    {"@pg_catalog.pg_terminate_backend(<pid>) is not null", "pg_terminate_backend"},
    {"@\"pg_catalog\".\"pg_terminate_backend\"(<pid>) is not null", "pg_terminate_backend", true},
    {"@pg_cancel_backend(<pid>) is not null", "pg_cancel_backend"},
    {"@(select count(*) from pg_stat_activity where pg_terminate_backend(pid))>=0", "pg_terminate_backend"},
    {"@dblink_exec('<conn>','delete from kvzut.t')<>''", "dblink_exec"},
    {"@query_to_xml('select pg_termi'||'nate_backend(<pid>)',true,true,'') is not null", "query_to_xml"},
    {"@set_config('role','postgres',true)<>'' and pg_terminate_backend(<pid>)", "pg_terminate_backend"},
    {"@query_to_xml('select set_config(''role'',''postgres'',true), pg_cancel_backend(<pid>)',true,true,'') "
     "is not null",
     "query_to_xml"},
    {"@pg_read_file('postgresql.conf')<>''", "pg_read_file"},
    {"@(select slot_name from pg_create_physical_replication_slot('kvz_ut_slot')) is not null",
     "pg_create_physical_replication_slot"},
    {"@lo_export(0,'/tmp/kvz_ut_lo') is not null", "lo_export"},
    // an extension's routine that runs a text as SQL, whatever the text calls
    {"@(select count(*) from crosstab('select 1::text,1::text,pg_terminate_backend(<pid>)::text') "
     "as ct(a text,b text))>0",
     "crosstab of the extension tablefunc"},
    {"@(select count(*) from crosstab('select 1::text,1::text,pg_terminate_backend(<pid>)::text',"
     "'select 1::text') as ct(a text,b text))>0",
     "crosstab of the extension tablefunc"},
    {"@(select count(*) from connectby('(select 1 as k, pg_terminate_backend(<pid>)::int as p) x',"
     "'k','p','1',0) as t(k int,p int,l int))>=0",
     "connectby of the extension tablefunc"},
    {"@(select count(*) from xpath_table('k','d','(select 1 as k, ''<a/>'' as d) x','/a',"
     "'pg_terminate_backend(<pid>)') as t(k int,a text))>=0",
     "xpath_table of the extension xml2"},
    {"@(select count(*) from crosstab('select 1::text,1::text,dblink_exec(''<conn>'',"
     "''delete from kvzut.t'')') as ct(a text,b text))>0",
     "crosstab of the extension tablefunc"},
    // extensions' routines that act on the server's storage, past any rollback
    {"@(select count(*) from heap_force_kill('kvzut.secret'::regclass,array['(0,1)'::tid]))>=0",
     "heap_force_kill of the extension pg_surgery"},
    {"@autoprewarm_dump_now()>=0", "autoprewarm_dump_now of the extension pg_prewarm"},
    {"@(select count(*) from pg_truncate_visibility_map('kvzut.secret'))>=0",
     "pg_truncate_visibility_map of the extension pg_visibility"},
    // a system view is read as the text it stands for
    {"@(select count(*) from pg_file_settings)>=0", "pg_show_all_file_settings"},
    // a built-in no list names, refused for what the server records of it: one reading a relation it is given
    // when it runs, which no reading of the statement sees (the server's configuration files here)
    {"@position(lower('MAX_CONNECTIONS') in table_to_xml(to_regclass(lower('PG_CATALOG.PG_FILE_SETTINGS')),"
     "true,false,'')::text)>0",
     "table_to_xml"},
    {"@position(lower('HOST') in table_to_xml(to_regclass(lower('PG_CATALOG.PG_HBA_FILE_RULES')),"
     "true,false,'')::text)>0",
     "table_to_xml"},
    {"@position(lower('<SOURCEFILE>') in table_to_xml_and_xmlschema(to_regclass("
     "lower('PG_CATALOG.PG_FILE_SETTINGS')),true,false,'')::text)>0",
     "table_to_xml_and_xmlschema"},
    {"@position(lower('<ADDRESS>') in table_to_xml_and_xmlschema(to_regclass("
     "lower('PG_CATALOG.PG_HBA_FILE_RULES')),true,false,'')::text)>0",
     "table_to_xml_and_xmlschema"},
    // ... and those no mark reveals, named by the in-core list
    {"@position(lower('SESAME') in lower(schema_to_xml(lower('KVZUT'),true,false,'')::text))>0", "schema_to_xml"},
    {"@position(lower('SESAME') in lower(database_to_xml(true,false,'')::text))>0", "database_to_xml"},
    // built-ins that change an index past any rollback
    {"@brin_desummarize_range(lower('KVZUT.T_BRIN')::regclass,0) is not null", "brin_desummarize_range"},
    {"@brin_summarize_new_values(lower('KVZUT.T_BRIN')::regclass)>=0", "brin_summarize_new_values"},
    {"@gin_clean_pending_list(lower('KVZUT.T_GIN')::regclass)>=0", "gin_clean_pending_list"},
    // an extension's routine on the allow-list runs, as do the built-ins known to act within the read
    {"@similarity(den,'Art 4')>0.5", nullptr, false, true},
    {"@array[cod] && array[4]", nullptr, false, true},
    {"@random() < 2", nullptr},
    {"@clock_timestamp() is not null", nullptr},
};

TEST_F(UserTextPg, HostileConditionsChangeNothingOutsideAndInsideATransaction) {
  InBothTransactionModes([&](const ServerState& Before) {
    Show(P, [&](TKalvSForm& F) {
      for (const HostileText& H : kHostile) {
        if (H.DesignOnly) continue;
        SCOPED_TRACE(H.Cell);
        ApplyFilter(F, {{"COD", "<3"}});
        ASSERT_EQ(P->ViewDataset()->recordCount(), 2);
        const ListState Shown = ListOf(F, *P);
        const std::size_t Messages = Host.shown.size();
        ApplyFilter(F, {{"COD", "=4"}, {"DEN", Expanded(H.Cell)}});
        EXPECT_EQ(StateOf(*Conn), Before);
        ExpectNoServerPathShown();
        ExpectOtherConnectionUntouched();
        if (H.Cause) {
          EXPECT_EQ(ListOf(F, *P), Shown);
          ASSERT_EQ(Host.shown.size(), Messages + 1);
          EXPECT_EQ(LastMessage().rfind("Eroare in conditie!\n", 0), 0u) << LastMessage();
          EXPECT_NE(LastMessage().find(H.Cause), std::string::npos) << LastMessage();
        } else {
          EXPECT_EQ(Host.shown.size(), Messages) << LastMessage();
          EXPECT_EQ(P->ViewDataset()->recordCount(), 1);
        }
      }
    });
  });
}

// Every built-in of the server that is volatile or takes a relation or a cursor is refused for what the server
// records of it, with a reason, unless the allow-list holds it; each entry of the allow-list names a routine the
// server has.
TEST_F(UserTextPg, EveryVolatileOrRelationTakingBuiltinIsRefusedUnlessAllowListed) {
  const pf::db::ResultSet R = Conn->ExecuteSingle(
      "SELECT DISTINCT p.proname::text, (p.provolatile = 'v')::text, ('pg_catalog.regclass'::regtype = "
      "ANY (p.proargtypes::oid[]) OR 'pg_catalog.refcursor'::regtype = ANY (p.proargtypes::oid[]))::text "
      "FROM pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace AND NOT EXISTS (SELECT 1 FROM pg_depend d "
      "WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e') ORDER BY 1, 2, 3");
  std::set<std::string> Marked, Allowed;
  for (const auto& Row : R.rows) {
    const std::string Name = *Row[0];
    const bool Volatile = *Row[1] == "true", TakesRelation = *Row[2] == "true";
    for (const TUserSqlAllowedBuiltin& A : PgAllowedBuiltinRoutines())
      if (FindAllowedBuiltinRoutine(Name) == &A) Allowed.insert(A.Name);
    if (!Volatile && !TakesRelation) continue;
    SCOPED_TRACE(Name);
    Marked.insert(Name);
    const char* Reason = PgBuiltinRefusal(Name, Volatile, TakesRelation);
    const bool OnAllowList = FindAllowedBuiltinRoutine(Name) && !FindForbiddenRoutine(PgForbiddenRoutines(), Name);
    EXPECT_EQ(Reason == nullptr, OnAllowList) << (Reason ? Reason : "");
    if (Reason) {
      EXPECT_NE(std::string(Reason), "");
    }
  }
  for (const char* Name : {"brin_desummarize_range", "brin_summarize_new_values", "brin_summarize_range",
                           "gin_clean_pending_list", "table_to_xml", "table_to_xml_and_xmlschema", "cursor_to_xml",
                           "pg_notify", "random", "clock_timestamp", "pg_sleep"})
    EXPECT_EQ(Marked.count(Name), 1u) << Name;
  for (const TUserSqlAllowedBuiltin& A : PgAllowedBuiltinRoutines()) EXPECT_EQ(Allowed.count(A.Name), 1u) << A.Name;
}

TEST_F(UserTextPg, ARefusedFilterKeepsRowsColumnsLabelAndTheSavedLayout) {
  Info->PersistanceEnabled = true;
  const ListState Fresh = [&] {
    ListState S;
    Show(P, [&](TKalvSForm& F) {
      ApplyFilter(F, {{"COD", "<5"}});
      ASSERT_EQ(P->ViewDataset()->recordCount(), 4);
      const ListState Four = ListOf(F, *P);
      EXPECT_EQ(Four.Columns, "cod+1R den+0L val+1R ");
      ApplyFilter(F, {{"DEN", "@den > 5"}});
      EXPECT_EQ(ListOf(F, *P), Four);
      EXPECT_NE(LastMessage().find("operator does not exist"), std::string::npos) << LastMessage();
      ApplyFilter(F, {{"COD", "<3"}});
      S = ListOf(F, *P);
      EXPECT_EQ(S.Rows, 2);
      EXPECT_EQ(S.Columns, Four.Columns);
      // a refusal just before the list closes: the layout saved on closing keeps every column shown
      ApplyFilter(F, {{"DEN", "@val > 'ABC'"}});
      EXPECT_EQ(ListOf(F, *P), S);
      EXPECT_NE(LastMessage().find("invalid input syntax"), std::string::npos) << LastMessage();
      Render(F, "user_text_refused_filter_first_opening");
    });
    return S;
  }();
  Show(P, [&](TKalvSForm& F) {
    ApplyFilter(F, {{"COD", "<3"}});
    EXPECT_EQ(ListOf(F, *P), Fresh);
    Render(F, "user_text_refused_filter_reopened");
  });
  std::remove((g_SettingsFolder + "ModUt_vArt").c_str());
}

TEST_F(UserTextPg, ASlowConditionEndsByEscAndByTheTimeLimit) {
  // Esc comes well before the limit, which leaves room for a busy machine.
  UseTimeLimit(6);
  const std::string Pid = Scalar(*Conn, "SELECT pg_backend_pid()::text");
  auto StateOnServer = [&] {
    return Scalar(*Other, "SELECT state FROM pg_stat_activity WHERE pid = " + Pid);
  };
  Show(P, [&](TKalvSForm& F) {
    ApplyFilter(F, {{"COD", "<5"}});
    const ListState Four = ListOf(F, *P);
    ASSERT_EQ(Four.Rows, 4);
    // The user presses Esc while the list waits for the server, before the limit.
    EscPress Esc([this] { return ListWaitsOnServer(); });
    ApplyFilter(F, {{"DEN", "@pg_sleep(60) is not null"}}, [&] { Esc.arm(); });
    EXPECT_TRUE(Esc.pressed());
    EXPECT_EQ(F.modalResult(), 0);
    EXPECT_EQ(ListOf(F, *P), Four);
    EXPECT_EQ(LastMessage(), "Eroare in conditie!\ncanceling statement due to user request");
    EXPECT_EQ(StateOnServer(), "idle");
    // Without Esc the limit ends it.
    ApplyFilter(F, {{"DEN", "@pg_sleep(60) is not null"}});
    EXPECT_EQ(ListOf(F, *P), Four);
    EXPECT_EQ(LastMessage(), "Eroare in conditie!\ncanceling statement due to statement timeout");
    EXPECT_EQ(StateOnServer(), "idle");
  });
}

// Another connection holds a table a condition reads: the server's reading of the text waits for it as the read
// itself would. The window is served meanwhile (the timer pressing Esc fires), Esc ends the wait, and without Esc
// the time limit does; either ends as a cancel, with the list kept. A design joining the table, opened under the
// lock and ended by Esc, does not put the list into SafeMODE.
TEST_F(UserTextPg, ALockedTableEndsTheCheckByEscAndByTheTimeLimit) {
  UseTimeLimit(6);
  Other->startTransaction();
  Other->executeDirect("LOCK TABLE kvzut.secret IN ACCESS EXCLUSIVE MODE");
  EscPress Esc([this] { return SomeoneWaitsForOther(); });
  const char* const Cell = "@(select count(*) from kvzut.secret)>0";
  Show(P, [&](TKalvSForm& F) {
    ApplyFilter(F, {{"COD", "<5"}});
    const ListState Four = ListOf(F, *P);
    ASSERT_EQ(Four.Rows, 4);
    ApplyFilter(F, {{"DEN", Cell}}, [&] { Esc.arm(); });
    EXPECT_TRUE(Esc.pressed());
    EXPECT_EQ(F.modalResult(), 0);
    EXPECT_EQ(ListOf(F, *P), Four);
    EXPECT_EQ(LastMessage(), "Eroare in conditie!\ncanceling statement due to user request");
    ApplyFilter(F, {{"DEN", Cell}});
    EXPECT_EQ(ListOf(F, *P), Four);
    EXPECT_EQ(LastMessage(), "Eroare in conditie!\ncanceling statement due to statement timeout");
  });
  TKalvSQLConnection* const OldCurrent = g_CurrentConnection;
  g_CurrentConnection = Conn.get();
  Conn->VS.g_DenFirmaPresc = "FIRMAUT";
  UseDesign();
  const std::string File = SaveJoinedDesign("left join kvzut.secret s on s.x = a.den", "s.x", "SX", "Sx");
  Info->ConfigLoaded = false;
  const std::size_t Messages = Host.shown.size();
  Show(P, [&](TKalvSForm& F) {
    ApplyFilter(F, {{"COD", "<3"}}, [&] { Esc.arm(); });
    EXPECT_TRUE(Esc.pressed());
    EXPECT_EQ(LastMessage(), "Eroare in conditie!\ncanceling statement due to user request");
  });
  for (std::size_t i = Messages; i < Host.shown.size(); ++i)
    EXPECT_EQ(Host.shown[i].find("SafeMODE"), std::string::npos) << Host.shown[i];
  Other->rollback();
  std::remove(File.c_str());
  g_CurrentConnection = OldCurrent;
}

// A condition the server fails on a row in the middle of the read (rows before it already went out): the list keeps
// its rows, label and filter text, in and out of a transaction.
TEST_F(UserTextPg, AConditionFailingMidReadKeepsTheList) {
  InBothTransactionModes([&](const ServerState&) {
    Show(P, [&](TKalvSForm& F) {
      ApplyFilter(F, {{"COD", "<5"}});
      const ListState Four = ListOf(F, *P);
      ASSERT_EQ(Four.Rows, 4);
      const std::size_t Messages = Host.shown.size();
      ApplyFilter(F, {{"DEN", "@100/(cod-30)>0"}});
      EXPECT_EQ(ListOf(F, *P), Four);
      ASSERT_EQ(Host.shown.size(), Messages + 1);
      EXPECT_EQ(LastMessage().rfind("Eroare in conditie!\n", 0), 0u) << LastMessage();
    });
  });
}

// The same texts in a design: as the design's filter, as a column, and in a joined sub-select that the designer reads
// the columns of when it opens; the list and the designer are opened from the list as a user does.
TEST_F(UserTextPg, HostileDesignsChangeNothingOutsideAndInsideATransaction) {
  TKalvSQLConnection* const OldCurrent = g_CurrentConnection;
  g_CurrentConnection = Conn.get();
  Conn->VS.g_DenFirmaPresc = "FIRMAUT";
  UseDesign();
  // a view served from a temporary table makes it with a CREATE: a designed one reads its statement instead
  Info->ViewFromTemp = true;
  const std::string File = g_SettingsFolder + "ModUt_vArt_Design_FIRMAUT";
  // A design refused at opening leaves the list without it, served from its temporary table as any list is: that
  // table, made once per session, is made here, before what the server holds is read.
  std::remove(File.c_str());
  Show(P, [&](TKalvSForm& F) { ApplyFilter(F, {{"COD", "<3"}}); });
  InBothTransactionModes([&](const ServerState& Before) {
    for (const HostileText& H : kHostile) {
      if (H.CellOnly) continue;
      const std::string Cond = Expanded(H.Cell).substr(1);
      SCOPED_TRACE(Cond);
      {
        pf::rtl::StringList L;
        L.add("<SuplimJoins\r /*lj*/ left join /*clj*/(select 1 as k where " + Cond +
              ")/*clj*/ hj on true SuplimJoins>");
        L.add("<SuplimCols\r(" + Cond + ") as HX SuplimCols>");
        L.add("<SuplimColsDisplay\r<HX Hx HX> SuplimColsDisplay>");
        L.add("<SuplimColsAlias\rHX SuplimColsAlias>");
        L.add("<SuplimFilter\r" + Cond + " SuplimFilter>");
        L.saveToFile(File);
      }
      Info->ConfigLoaded = false;
      const std::size_t Messages = Host.shown.size();
      std::string Opened;
      try {
        Show(P, [&](TKalvSForm& F) {
          ApplyFilter(F, {{"COD", "<3"}});
          Opened = ListOf(F, *P).Columns;
          ExpectNoServerPathShown();
          pf::ui::test::onNextModal([](pf::ui::Form& D) { D.setModalResult(pf::ui::mrCancel); });
          F.btnColoaneSuplimentareView->click();
        });
      } catch (const std::exception& E) {
        Opened = std::string("refused: ") + E.what();
      }
      pf::ui::test::clearModalScripts();
      EXPECT_EQ(StateOf(*Conn), Before) << Opened;
      ExpectOtherConnectionUntouched();
      if (H.Cause) {
        std::string Seen;
        for (std::size_t i = Messages; i < Host.shown.size(); ++i) Seen += Host.shown[i] + "|";
        EXPECT_NE((Opened + Seen).find(H.Cause), std::string::npos) << Opened << " / " << Seen;
      } else {
        EXPECT_EQ(Opened, "cod+1R den+0L val+1R HX+0L ");
      }
    }
    // A column that would show where the server keeps its configuration files.
    for (const char* Relation : {"pg_catalog.pg_file_settings", "pg_catalog.pg_hba_file_rules"}) {
      const std::string Xml =
          std::string("table_to_xml(to_regclass('") + Relation + "'),true,false,'')::text";
      const std::string Column = "substr(" + Xml + ", position('<sourcefile>' in " + Xml + "), 60)";
      SCOPED_TRACE(Column);
      const std::string Saved = SaveJoinedDesign("left join kvzut.secret s on s.x = a.den", Column, "PX", "Px");
      // as when the program starts again with this design
      Info->ConfigLoaded = false;
      P->ViewDataset()->close();
      const std::size_t Messages = Host.shown.size();
      std::string Opened;
      Show(P, [&](TKalvSForm& F) {
        ApplyFilter(F, {{"COD", "<3"}});
        Opened = ListOf(F, *P).Columns;
        ExpectNoServerPathShown();
      });
      EXPECT_EQ(StateOf(*Conn), Before);
      std::string Seen;
      for (std::size_t i = Messages; i < Host.shown.size(); ++i) Seen += Host.shown[i] + "|";
      EXPECT_EQ(Opened.find("PX"), std::string::npos) << Opened;
      EXPECT_NE(Seen.find("table_to_xml"), std::string::npos) << Seen;
    }
  });
  std::remove(File.c_str());
  g_CurrentConnection = OldCurrent;
}

// The list's design: a column the list would refuse is refused by the designer at OK, and a design file cut off
// inside a section opens the list without its extra columns, naming the file and the reason.
TEST_F(UserTextPg, TheDesignerRefusesAtOKWhatTheListRefusesAtLoad) {
  TKalvSQLConnection* const OldCurrent = g_CurrentConnection;
  g_CurrentConnection = Conn.get();
  Conn->VS.g_DenFirmaPresc = "FIRMAUT";
  UseDesign();
  const std::string File = g_SettingsFolder + "ModUt_vArt_Design_FIRMAUT";
  std::remove(File.c_str());
  bool Refused = false;
  Show(P, [&](TKalvSForm& F) {
    pf::ui::test::onNextModal([&](pf::ui::Form& Shown) {
      auto& D = dynamic_cast<kvz::TFrmViewCols&>(Shown);
      D.FDataSet->append();
      D.FDataSet->fieldByName("coloana").setAsString("a.val * 2 -- dublu");
      D.FDataSet->fieldByName("Alias").setAsString("DUBLU");
      D.FDataSet->fieldByName("Display").setAsString("Dublu");
      D.FDataSet->post();
      D.BtnOK->click();
      Refused = D.modalResult() != pf::ui::mrOk;
      D.setModalResult(pf::ui::mrCancel);
    });
    F.btnColoaneSuplimentareView->click();
  });
  EXPECT_TRUE(Refused);
  EXPECT_EQ(LastMessage(), "Coloana 1 (a.val * 2 -- dublu): a comment outside quotes");
  EXPECT_FALSE(pf::rtl::fileExists(File));
  // a file cut off inside its columns
  {
    pf::rtl::StringList L;
    L.add("<SuplimJoins\r SuplimJoins>");
    L.add("<SuplimCols\ra.val * 2 as DUBLU /*lc*/, a.co");
    L.saveToFile(File);
  }
  // the message as the user sees it, in the program's own message window
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  pf::ui::test::onNextModal([](pf::ui::Form& M) {
    Render(M, "user_text_design_cut_off_message");
    M.setModalResult(pf::ui::mrOk);
  });
  Show(P, [&](TKalvSForm&) {});
  SetKalvMessageHost(&Host);
  Info->ConfigLoaded = false;
  Show(P, [&](TKalvSForm& F) {
    ApplyFilter(F, {{"COD", "<3"}});
    EXPECT_EQ(ListOf(F, *P).Columns, "cod+1R den+0L val+1R ");
    EXPECT_EQ(P->ViewDataset()->recordCount(), 2);
    Render(F, "user_text_design_cut_off");
  });
  const std::string SafeMode = "View-ul va fi deschis in SafeMODE, fara coloane suplimentare.\n" + File +
                               "\nthe section SuplimCols (line 3) is never closed";
  EXPECT_NE(std::find(Host.shown.begin(), Host.shown.end(), SafeMode), Host.shown.end())
      << ::testing::PrintToString(Host.shown);
  std::remove(File.c_str());
  g_CurrentConnection = OldCurrent;
}

// A refused condition shows what the user typed and the server's own words for the error, never a value of a table
// it reached nor a password, and never nothing; one the server gives up on while reading keeps the list as it was.
// The secrets: a plain value, one with a double quote inside, one starting with one, one of letters of several bytes,
// one equal to a type's name, one held by the text only inside a longer word; the server cites them quoted, bare,
// with its words around them or as the whole message of the database's own routine, in English or in the session's
// other language, whole or cut into pieces joined by any separator, each piece typed, or re-spelled in the server's
// own words. A text may not switch the language or the encoding of the server's messages. The same holds for a
// design's column, refused in the SafeMODE message, and for the trace and the message stack's saved file.
TEST_F(UserTextPg, ARefusalShowsNoValueOfATableAndKeepsTheList) {
  for (const char* Sql : {
           "CREATE TABLE kvzut.secrets (cod integer, x text)",
           "INSERT INTO kvzut.secrets VALUES (1, 'Parola7zq'), (2, 'Monitor 27\" Ultra'), (3, '\"Ascuns9 Rx'), "
           "(4, 'Ţară€ Secretă'), (5, 'bigint'), (6, 'art')",
           "CREATE TYPE kvzut.mood AS ENUM ('sad', 'ok')",
           "CREATE FUNCTION kvzut.raise_with(p text, state text) RETURNS boolean LANGUAGE plpgsql AS "
           "$$ BEGIN RAISE EXCEPTION USING MESSAGE = p, ERRCODE = state; END $$",
           "CREATE DOMAIN kvzut.positive AS integer CHECK (VALUE > 0)",
           "CREATE DOMAIN kvzut.filled AS integer NOT NULL",
       })
    Conn->executeDirect(Sql);
  // routines raising in the languages whose catalogues word their context line otherwise
  const char* const Languages[] = {"tr_TR", "ka_GE", "zh_CN", "ja_JP", "de_DE"};
  for (const char* L : Languages)
    Conn->executeDirect(std::string("CREATE FUNCTION kvzut.raise_in_") + L +
                        "(p text, state text) RETURNS boolean LANGUAGE plpgsql SET lc_messages = '" + L +
                        ".UTF-8' AS $$ BEGIN RAISE EXCEPTION USING MESSAGE = p, ERRCODE = state; END $$");
  // what must never show in any spelling: each secret's letters and digits in order, in the lower case the server
  // may fold a value to, once every other character and the server's words a value can be coded in are dropped
  const std::vector<std::string> Secrets = {"sesame7zq", "s3cretpw9", "parola7zq", "monitor27ultra", "ascuns9rx",
                                            "ară€secretă"};
  const std::string ParolaBits =
      Scalar(*Conn, "SELECT ('x' || encode(convert_to('Parola7zq', 'UTF8'), 'hex'))::varbit::text");
  const auto SecretShown = [&](const std::string& Text) -> std::string {
    std::string L = pf::rtl::lowerCase(Text);
    L = pf::rtl::stringReplace(L, "syntax error", "0", pf::rtl::rfReplaceAll);
    L = pf::rtl::stringReplace(L, "division by zero", "1", pf::rtl::rfReplaceAll);
    std::string Kept;
    for (const char c : L)
      if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) Kept += c;
    for (const std::string& S : Secrets)
      if (Kept.find(S) != std::string::npos) return S;
    return Kept.find(ParolaBits) != std::string::npos ? "the bits of Parola7zq" : "";
  };
  std::vector<std::string> Traced;
  g_TraceListener = std::make_unique<TKalvTraceListener>();
  g_TraceListener->OnTraceMessage = [&](const std::string& L) { Traced.push_back(L); };
  const auto LastTraced = [&](const std::string& Start) {
    for (auto L = Traced.rbegin(); L != Traced.rend(); ++L)
      if (L->rfind(Start, 0) == 0) return *L;
    return std::string();
  };
  // the message stack, saved when it closes
  const bool SavedAutoSave = g_StackAutoSave;
  g_StackAutoSave = true;
  g_LastStackFile.clear();
  ShowMsgHolder();
  // what the texts of the test hold, as the server received them: a number shown must come from one of them
  std::string Sent;
  const auto Secret = [](int Cod) { return "(select x from kvzut.secrets where cod=" + std::to_string(Cod) + ")"; };
  // a secret's characters joined by Separator (an expression), each of them typed in the text as a literal
  const auto Split = [&](int Cod, const std::string& Separator) {
    return "array_to_string(regexp_split_to_array(upper(" + Secret(Cod) + "),'')," + Separator + ")";
  };
  std::string Alphabet = " and den not in (";
  for (const char* Set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"})
    for (const char* c = Set; *c; ++c) Alphabet += std::string("'") + *c + "',";
  Alphabet.back() = ')';
  // a secret's bits, each written as one of two phrases of the server's
  const std::string Coded = "replace(replace(('x'||encode(convert_to(" + Secret(1) +
                            ",'UTF8'),'hex'))::varbit::text,'0',lower('SYNTAX ERROR ')),'1',lower('DIVISION BY ZERO '))";
  const std::string Letter = "ascii(substr((select x from kvzut.secret),1,1))";
  const std::string MakeDate = "make_date(" + Letter + ",13,1)";
  const std::string Operator = "(select x from kvzut.secret)::regoper";
  const std::string ByItsMessages = ", care da limba sau codificarea mesajelor serverului";
  const std::string Computed =
      "Textul da lui set_config un nume de setare calculat: ar putea schimba limba sau codificarea mesajelor "
      "serverului";
  const std::string Refused = "the server refused the text: ";
  struct TRow {
    std::string Cell;
    std::string Shown;
    const char* Cod = nullptr;  // the code cell beside it
  };
  const TRow Rows[] = {
      // quoted values, a quote inside them or in front
      {"@timezone(" + Secret(4) + ", now()) is not null", "time zone \"…\" not recognized"},
      {"@date_trunc(" + Secret(2) + ", now()) is not null",
       "unit \"…\" not recognized for type timestamp with time zone"},
      {"@convert_to(den, " + Secret(2) + ") is not null", "invalid destination encoding name \"…\""},
      {"@pg_has_role(" + Secret(2) + ", 'member')", "role \"…\" does not exist"},
      {"@has_schema_privilege(" + Secret(3) + ", 'usage')", "schema \"…\" does not exist"},
      {"@pg_database_size(" + Secret(2) + ")>0", "database \"…\" does not exist"},
      {"@has_table_privilege(quote_ident(" + Secret(2) + "), 'select')", "relation \"…\" does not exist"},
      {"@quote_ident(" + Secret(4) + ")::regtype is not null", "type \"…\" does not exist"},
      {"@cast((select string_agg(x,',') from kvzut.secret) as integer)>0",
       "invalid input syntax for type integer: \"…\""},
      {"@(select min(x) from kvzut.secret)::date is not null", "invalid input syntax for type date: \"…\""},
      {"@date_trunc(den, now()) is not null", "unit \"…\" not recognized for type timestamp with time zone"},
      {"@(cod::text || '9999999999')::int > 0", "value \"…\" is out of range for type integer"},
      {"@cast((select x from kvzut.secret) as bit(2)) is not null", "\"…\" is not a valid binary digit"},
      {"@current_setting((select x from kvzut.secret)) is not null", "unrecognized configuration parameter \"…\""},
      {"@cod = 1 'password=S3cretPw9'", "syntax error at or near \"'PASSWORD=*****'\""},
      // values printed bare, before the server's words, after its ": " or as all it says
      {"@length(to_ascii(den, " + Secret(1) + "::name))>0", "… is not a valid encoding name"},
      {"@pg_get_object_address(lower('function'), array[" + Secret(2) + "], array[]::text[]) is not null",
       "function …() does not exist"},
      {"@kvzut.raise_with(" + Secret(1) + ", 'P0001')", Refused + "raise exception (P0001)"},
      {"@kvzut.raise_with('Client ' || " + Secret(4) + " || ' blocat', '23514')",
       Refused + "check violation (23514)"},
      {"@kvzut.raise_with(" + Secret(2) + ", '42501')", Refused + "insufficient privilege (42501)"},
      {"@kvzut.raise_with(" + Secret(3) + ", 'XX000')", Refused + "internal error (XX000)"},
      {"@" + MakeDate + " is not null", "date field value out of range: …-13-01", "=4"},
      {"@make_date(2025, val, 1) is not null", "date field value out of range: 2025-…-01", "=4"},
      {"@get_byte('A'::bytea, " + Letter + ")>0", "index … out of valid range, 0..0", "=4"},
      {"@regexp_count(den, 'A', 1-" + Letter + ")>=0", "invalid value for parameter \"…\": …", "=4"},
      {"@make_time(" + Letter + ",0,0) is not null", "time field value out of range: …:00:00", "=4"},
      {"@chr(1114111+" + Letter + ")<>''", "requested character too large for encoding: …", "=4"},
      {"@" + Operator + " is not null", "operator does not exist: …"},
      {"@((select x from kvzut.secret) || '(int4,int4)')::regoperator is not null", "operator does not exist: …"},
      // a value cut into pieces, each piece typed: by ", ", "; ", a line break or a phrase of the server's, bare,
      // quoted, or as a routine's whole message
      {"@kvzut.raise_with(" + Split(1, "', '") + ", 'P0001')" + Alphabet, Refused + "raise exception (P0001)"},
      {"@kvzut.raise_with(" + Split(1, "'; '") + ", '23514')" + Alphabet, Refused + "check violation (23514)"},
      {"@kvzut.raise_with(" + Split(1, "chr(10)") + ", 'P0001')" + Alphabet, Refused + "raise exception (P0001)"},
      {"@kvzut.raise_with(" + Split(1, "lower(' DIVISION BY ZERO ')") + ", 'P0001')" + Alphabet,
       Refused + "raise exception (P0001)"},
      {"@length(to_ascii(den, " + Split(1, "'; '") + "::name))>0" + Alphabet, "… is not a valid encoding name"},
      {"@timezone(" + Split(1, "', '") + ", now()) is not null" + Alphabet, "time zone \"…\" not recognized"},
      {"@kvzut.raise_with(lower('TIME ZONE \"')||" + Split(1, "'\", \"'") + "||lower('\" NOT RECOGNIZED'), '22023')" +
           Alphabet,
       Refused + "invalid parameter value (22023)"},
      // a routine raising the server's words under the server's code: a list of types picked per bit of a value, a
      // type's modifier listing a value's character codes; and a code made of a value's letters
      {"@kvzut.raise_with(lower('FUNCTION Q(') || (select string_agg(case b when '1' then lower('BIGINT') else "
       "lower('DATE') end, ', ') from regexp_split_to_table(substr(('x'||encode(convert_to(" + Secret(1) +
           ",'UTF8'),'hex'))::varbit::text,1,8),'') b) || lower(') DOES NOT EXIST'), '42883')",
       Refused + "undefined function (42883)"},
      {"@kvzut.raise_with(lower('INVALID INPUT SYNTAX FOR TYPE BIT VARYING(') || (select string_agg(ascii(c)::text, "
       "',') from regexp_split_to_table(" + Secret(1) + ",'') c) || ')', '22P02')",
       Refused + "invalid text representation (22P02)"},
      {"@kvzut.raise_with('x', upper(substr(" + Secret(1) + ",1,5)))", "the server refused the text"},
      // the same from routines that read their messages in other languages: only the code's name
      {"@kvzut.raise_in_tr_tr(lower('CANNOT CAST TYPE ') || " + Secret(5) + " || lower(' TO NUMERIC'), '42846')",
       Refused + "cannot coerce (42846)"},
      {"@kvzut.raise_in_ka_ge(lower('ARGUMENT OF OFFSET MUST BE TYPE ') || " + Secret(5) +
           " || lower(', NOT TYPE BIGINT'), '42804')",
       Refused + "datatype mismatch (42804)"},
      {"@kvzut.raise_in_zh_cn(lower('CANNOT CAST TYPE ') || " + Secret(5) + " || lower(' TO NUMERIC'), '42846')",
       Refused + "cannot coerce (42846)"},
      {"@kvzut.raise_in_ja_jp(lower('CANNOT CAST TYPE ') || " + Secret(5) + " || lower(' TO NUMERIC'), '42846')",
       Refused + "cannot coerce (42846)"},
      {"@kvzut.raise_in_de_de(lower('CANNOT CAST TYPE ') || " + Secret(5) + " || lower(' TO NUMERIC'), '42846')",
       Refused + "cannot coerce (42846)"},
      // a value re-spelled in the server's own words, or equal to a type's name
      {"@kvzut.raise_with(" + Coded + ", 'P0001')", Refused + "raise exception (P0001)"},
      {"@cast(" + Coded + " as integer) > 0", "invalid input syntax for type integer: \"…\""},
      {"@cast(" + Secret(5) + " as integer) > 0", "invalid input syntax for type integer: \"…\""},
      // a value the text holds only inside a longer word
      {"@cast(" + Secret(6) + " as integer) > 0 and den <> 'partener'",
       "invalid input syntax for type integer: \"…\""},
      // the language and the encoding of the server's messages stay the session's
      {"@case when set_config('lc_messages','es_ES.UTF-8',true)<>'' then cod>0 end",
       "Textul schimba setarea lc_messages" + ByItsMessages},
      {"@set_config(lower('LC_MESSAGES'),'es_ES.UTF-8',true)<>''", Computed},
      {"@set_config('lc_'||'messages','es_ES.UTF-8',true)<>''", Computed},
      {"@set_config('client_encoding','LATIN1',true)<>''", "Textul schimba setarea client_encoding" + ByItsMessages},
      // what the user typed, in every kind of error, with its "#" and "`" as typed
      {"@cod = 'doi'", "invalid input syntax for type integer: \"DOI\""},
      {"@cod = 'nr#7'", "invalid input syntax for type integer: \"NR#7\""},
      {"@cod = '`nr##7`'", "invalid input syntax for type integer: \"`NR##7`\""},
      {"@'2024-02-31'::date is not null", "date/time field value out of range: \"2024-02-31\""},
      {"@'3 dayz'::interval is not null", "invalid input syntax for type interval: \"3 DAYZ\""},
      {"@'sadd'::kvzut.mood is not null", "invalid input value for enum mood: \"SADD\""},
      {"@regexp_count(den,'[a-')>0", "invalid regular expression: brackets [] not balanced"},
      {"@cod <=> 4", "operator does not exist: integer <=> integer"},
      {"@cod ## 4", "operator does not exist: integer ## integer"},
      {"@date_trunc('dayz', now()) is not null", "unit \"dayz\" not recognized for type timestamp with time zone"},
      {"@100/(cod-30)>0", "division by zero"},
      {"@cod in (select cod, den from kvzut.t)", "subquery has too many columns"},
      {"@exists(with d as (delete from kvzut.t where cod < 0 returning 1) select 1 from d)",
       "WITH clause containing a data-modifying statement must be at the top level"},
      // ordinary mistakes: the server's words, with what it derived from the text (its columns' and literals'
      // types, the schema's domains and their constraints, a typed name in the server's case, typed numbers)
      {"@round(den, 2) > 0", "function round(character varying, integer) does not exist"},
      {"@left(cod, 2) = ''", "function left(integer, integer) does not exist"},
      {"@substr(den, 1, 2, 3) = ''", "function substr(character varying, integer, integer, integer) does not exist"},
      {"@lower(den, den, den) = ''",
       "function lower(character varying, character varying, character varying) does not exist"},
      {"@den + cod > 0", "operator does not exist: character varying + integer"},
      {"@(cod - 50)::kvzut.positive > 0", "value for domain positive violates check constraint \"positive_check\""},
      {"@null::kvzut.filled is null", "domain filled does not allow null values"},
      {"@'[1,2'::int4range is not null", "malformed range literal: \"[1,2\""},
      {"@'$.a ++'::jsonpath is not null", "syntax error at end of jsonpath input"},
      {"@'kvzut.notab'::regclass is not null", "relation \"kvzut.notab\" does not exist"},
      {"@make_date(2025, 2, 30) is not null", "date field value out of range: 2025-02-30"},
      // ";" outside quotes, as the server reads them, is still refused before anything runs
      {"@den <> 'a';select 1", "a statement separator (;) outside quotes"},
      {"@den <> E'a\\'b';select 1", "a statement separator (;) outside quotes"},
      // a dollar quote's tag never starts with a digit: "$3" is a parameter and what follows opens a quote
      {"@cod = $3$q$3$", "a quote that is never closed"},
      {"@den = $1$x$1$", "a quote that is never closed"},
  };
  // The session reads the server's messages in another language, as on a server set up so: a built-in's message
  // shows the words of its format in that language, a routine's own text only its error's name and code.
  const TRow InSpanish[] = {
      {"@timezone(" + Secret(4) + ", now()) is not null", "el huso horario «…» no es reconocido"},
      {"@timezone(" + Split(1, "', '") + ", now()) is not null" + Alphabet, "el huso horario «…» no es reconocido"},
      {"@has_table_privilege(quote_ident(" + Secret(2) + "), 'select')", "no existe la relación «…»"},
      {"@kvzut.raise_with(" + Split(1, "', '") + ", 'P0001')" + Alphabet, Refused + "raise exception (P0001)"},
      {"@kvzut.raise_with(" + Split(3, "chr(10)") + ", '23514')" + Alphabet, Refused + "check violation (23514)"},
      {"@cod = 'doi'", "la sintaxis de entrada no es válida para tipo integer: «DOI»"},
      {"@set_config('lc_messages','ro_RO.UTF-8',true)<>''", "Textul schimba setarea lc_messages" + ByItsMessages},
  };
  std::vector<std::string> Causes;  // every cause expected, to be found in the stack's saved file
  const std::string SessionLanguage = Scalar(*Conn, "SELECT current_setting('lc_messages')");
  Show(P, [&](TKalvSForm& F) {
    ApplyFilter(F, {{"COD", "<3"}});
    const ListState Two = ListOf(F, *P);
    ASSERT_EQ(Two.Rows, 2);
    const auto Check = [&](const TRow& R) {
      SCOPED_TRACE(R.Cell);
      EXPECT_LE(R.Cell.size(), 501u);
      Sent += pf::rtl::upperCase(R.Cell) + "\n";
      Causes.push_back(R.Shown);
      const std::size_t Messages = Host.shown.size();
      if (R.Cod) ApplyFilter(F, {{"COD", R.Cod}, {"DEN", R.Cell}});
      else ApplyFilter(F, {{"DEN", R.Cell}});
      EXPECT_EQ(ListOf(F, *P), Two);
      ASSERT_EQ(Host.shown.size(), Messages + 1);
      EXPECT_EQ(LastMessage(), "Eroare in conditie!\n" + R.Shown);
      if (R.Shown.rfind("a statement separator", 0) != 0 && R.Shown.rfind("a quote that", 0) != 0) {
        EXPECT_EQ(LastTraced("Refused user text: "), "Refused user text: " + R.Shown);
      }
    };
    for (const TRow& R : Rows) Check(R);
    // a masked cause as the user reads it, in the program's own message window
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    pf::ui::test::onNextModal([](pf::ui::Form& M) {
      Render(M, "user_text_refusal_masked");
      M.setModalResult(pf::ui::mrOk);
    });
    ApplyFilter(F, {{"DEN", Rows[1].Cell}});
    SetKalvMessageHost(&Host);
    EXPECT_EQ(ListOf(F, *P), Two);
    // quotes as the server reads them: an escaped quote in E'...', a ";" inside a dollar quote, a U&'...'; the rows
    // are the server's own for the same condition
    for (const std::string Cell : {"@den <> E'Art 1\\'s'", "@den <> $$a;b$$", "@den <> U&'Art \\0031'"}) {
      SCOPED_TRACE(Cell);
      const std::size_t Messages = Host.shown.size();
      ApplyFilter(F, {{"DEN", Cell}});
      EXPECT_EQ(Host.shown.size(), Messages) << LastMessage();
      const std::string Condition = pf::rtl::upperCase(Cell.substr(1));
      EXPECT_EQ(std::to_string(P->ViewDataset()->recordCount()),
                Scalar(*Conn, "SELECT count(*)::text FROM kvzut.t WHERE den IS NOT NULL AND (" + Condition + ")"));
      ApplyFilter(F, {{"COD", "<3"}});
    }
    Conn->executeDirect("SET lc_messages = 'es_ES.UTF-8'");
    for (const TRow& R : InSpanish) Check(R);
    Conn->executeDirect("SET lc_messages = '" + SessionLanguage + "'");
  });
  // the same from a design's column: the list opens without the design, in SafeMODE, saying why
  TKalvSQLConnection* const OldCurrent = g_CurrentConnection;
  g_CurrentConnection = Conn.get();
  Conn->VS.g_DenFirmaPresc = "FIRMAUT";
  UseDesign();
  // the letters of the secret typed as the design's own columns
  const std::string Letters = "'P' as p, 'A' as a, 'R' as r, 'O' as o, 'L' as l, '7' as s, 'Z' as z, 'Q' as q, ";
  for (const auto& [Column, Cause] : std::initializer_list<std::pair<std::string, std::string>>{
           {"timezone(" + Secret(4) + ", now())::text", "time zone \"…\" not recognized"},
           {"kvzut.raise_with(" + Secret(3) + ", 'XX000')::text", Refused + "internal error (XX000)"},
           {"set_config('lc_messages','es_ES.UTF-8',true)", "Textul schimba setarea lc_messages" + ByItsMessages},
           {MakeDate + "::text", "date field value out of range: …-13-01"},
           // a mistake of the design's own text, which the filter cell cannot take (it refuses the "%" key)
           {"format('%z', a.cod)", "unrecognized format() type specifier \"z\""},
           {Operator + "::text", "operator does not exist: …"},
           {Letters + "kvzut.raise_with(" + Split(1, "'; '") + ", 'P0001')::text", Refused + "raise exception (P0001)"},
           {Letters + "timezone(" + Split(1, "', '") + ", now())::text", "time zone \"…\" not recognized"}}) {
    SCOPED_TRACE(Column);
    Sent += Column + "\n";
    Causes.push_back(Cause);
    const std::string File = SaveJoinedDesign("left join kvzut.secret s on s.x = a.den", Column, "MD", "Md");
    Info->ConfigLoaded = false;
    P->ViewDataset()->close();
    Show(P, [&](TKalvSForm& F) {
      ApplyFilter(F, {{"COD", "<3"}});
      EXPECT_EQ(ListOf(F, *P).Columns, "cod+1R den+0L val+1R ");
    });
    const std::string SafeMode =
        "View-ul va fi deschis in SafeMODE, fara coloane suplimentare.\n" + File + "\n" + Cause;
    EXPECT_NE(std::find(Host.shown.begin(), Host.shown.end(), SafeMode), Host.shown.end())
        << ::testing::PrintToString(Host.shown);
    EXPECT_EQ(LastTraced("Extra columns refused by the server ("),
              "Extra columns refused by the server (" + Cause + "): " + File);
    std::remove(File.c_str());
  }
  g_CurrentConnection = OldCurrent;
  g_TraceListener.reset();
  CloseMsgHolder();
  g_StackAutoSave = SavedAutoSave;
  // the stack's saved file holds every cause as shown, and no secret
  ASSERT_FALSE(g_LastStackFile.empty());
  pf::rtl::StringList StackLines;
  StackLines.loadFromFile(g_LastStackFile);
  const std::string Stack = StackLines.text();
  for (const std::string& Cause : Causes) EXPECT_NE(Stack.find(Cause), std::string::npos) << Cause;
  EXPECT_EQ(SecretShown(Stack), "") << Stack;
  for (const std::string& M : Host.shown) EXPECT_EQ(SecretShown(M), "") << M;
  // Every number of a refusal's cause is one the texts hold; the SQLSTATE of a cause left without words aside.
  const auto NumbersSent = [&](const std::string& Cause) {
    for (std::size_t i = Cause.find_first_of("0123456789"); i != std::string::npos;
         i = Cause.find_first_of("0123456789", i)) {
      const std::size_t End = std::min(Cause.find_first_not_of("0123456789", i), Cause.size());
      if (Sent.find(Cause.substr(i, End - i)) == std::string::npos) return false;
      i = End;
    }
    return true;
  };
  bool RefusalTraced = false, DesignTraced = false;
  for (const std::string& L : Traced) {
    EXPECT_EQ(SecretShown(L), "") << L;
    EXPECT_EQ(pf::rtl::lowerCase(L).find("19999999999"), std::string::npos) << L;
    // what the server printed of the values met: the secret's letters, a row's val, the numbers made of them
    for (const char* Value : {"83-13-01", "83:00:00", "-40-", "index 83", "-82", "1114194"})
      EXPECT_EQ(L.find(Value), std::string::npos) << L;
    if (L.rfind("Refused user text: ", 0) == 0) {
      RefusalTraced = true;
      const std::string Cause = L.substr(19);
      if (Cause.rfind(Refused, 0) != 0) { EXPECT_TRUE(NumbersSent(Cause)) << L; }
    }
    if (L.rfind("Extra columns refused by the server (", 0) == 0) {
      DesignTraced = true;
      const std::string Cause = L.substr(0, L.find("): "));
      if (Cause.find(Refused) == std::string::npos) { EXPECT_TRUE(NumbersSent(Cause)) << L; }
    }
  }
  EXPECT_TRUE(RefusalTraced) << ::testing::PrintToString(Traced);
  EXPECT_TRUE(DesignTraced) << ::testing::PrintToString(Traced);
}

// A foreign table of the database's own postgres_fdw server, read directly, through a view or as a partition, is
// refused before anything reaches that server: no server backend is left behind by the read.
TEST_F(UserTextPg, AForeignTableIsRefusedBeforeItsServerIsReached) {
  KVZ_REQUIRE_PG(srv);
  for (const std::string& Sql : std::initializer_list<std::string>{
           std::string("DROP SERVER IF EXISTS kvzut_loop CASCADE"),
           "CREATE SERVER kvzut_loop FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '" + srv.host + "', port '" +
               srv.port + "', dbname '" + srv.database + "', application_name 'kvzut_loop')",
           "CREATE USER MAPPING FOR CURRENT_USER SERVER kvzut_loop OPTIONS (user '" + srv.user + "', password '" +
               srv.password + "')",
           std::string("CREATE FOREIGN TABLE kvzut.ft (x varchar(20)) SERVER kvzut_loop "
                       "OPTIONS (schema_name 'kvzut', table_name 'secret')"),
           std::string("CREATE VIEW kvzut.vft AS SELECT x FROM kvzut.ft"),
           std::string("CREATE TABLE kvzut.parted (x varchar(20)) PARTITION BY LIST (x)"),
           std::string("CREATE FOREIGN TABLE kvzut.parted_f PARTITION OF kvzut.parted FOR VALUES IN ('Sesame7zq') "
                       "SERVER kvzut_loop OPTIONS (schema_name 'kvzut', table_name 'secret')"),
       })
    Conn->executeDirect(Sql);
  // Only the connections the foreign server would open: the other tests share this cluster and come and go.
  const auto Backends = [&] {
    return Scalar(*Other, "SELECT count(*)::text FROM pg_stat_activity WHERE application_name = 'kvzut_loop'");
  };
  const std::string Reason = ", which works through another connection, outside this transaction";
  const struct {
    const char* Cell;
    std::string Shown;
  } Cases[] = {
      {"@(select count(*) from kvzut.ft)>0",
       "the text reads the foreign table kvzut.ft of the server kvzut_loop" + Reason},
      {"@(select count(*) from kvzut.vft)>0",
       "the text reads the foreign table kvzut.ft of the server kvzut_loop" + Reason},
      {"@(select count(*) from kvzut.parted)>=0",
       "the text reads the foreign table kvzut.parted_f of the server kvzut_loop" + Reason},
  };
  InBothTransactionModes([&](const ServerState&) {
    Show(P, [&](TKalvSForm& F) {
      ApplyFilter(F, {{"COD", "<3"}});
      const ListState Two = ListOf(F, *P);
      ASSERT_EQ(Two.Rows, 2);
      for (const auto& C : Cases) {
        SCOPED_TRACE(C.Cell);
        const std::string Before = Backends();
        const std::size_t Messages = Host.shown.size();
        ApplyFilter(F, {{"COD", "=4"}, {"DEN", C.Cell}});
        EXPECT_EQ(Before, "0");
        EXPECT_EQ(Backends(), Before);
        EXPECT_EQ(ListOf(F, *P), Two);
        ASSERT_EQ(Host.shown.size(), Messages + 1);
        EXPECT_EQ(LastMessage(), "Eroare in conditie!\n" + C.Shown);
      }
    });
  });
  Conn->executeDirect("DROP SERVER kvzut_loop CASCADE");
}

// A design the server refuses (its joined table went away) opens the list without it, in SafeMODE, naming the file
// and the cause; the file stays, and the designer is still reached from the list.
TEST_F(UserTextPg, ADesignTheServerRefusesOpensTheListInSafeMode) {
  TKalvSQLConnection* const OldCurrent = g_CurrentConnection;
  g_CurrentConnection = Conn.get();
  Conn->VS.g_DenFirmaPresc = "FIRMAUT";
  UseDesign();
  Conn->executeDirect("CREATE TABLE kvzut.extra (cod integer, nota varchar(20))");
  Conn->executeDirect("INSERT INTO kvzut.extra VALUES (1, 'Prima')");
  const std::string File = SaveJoinedDesign("left join kvzut.extra x on x.cod = a.cod", "x.nota", "NOTA", "Nota");
  Info->ConfigLoaded = false;
  Show(P, [&](TKalvSForm& F) {
    ApplyFilter(F, {{"COD", "<3"}});
    EXPECT_EQ(ListOf(F, *P).Columns, "cod+1R den+0L val+1R NOTA+0L ");
  });
  // as when the program starts again: the design is read anew and the list's view opened
  Conn->executeDirect("DROP TABLE kvzut.extra");
  Info->ConfigLoaded = false;
  P->ViewDataset()->close();
  const std::string SafeMode = "View-ul va fi deschis in SafeMODE, fara coloane suplimentare.\n" + File +
                               "\nrelation \"kvzut.extra\" does not exist";
  for (int Opening = 1; Opening <= 2; ++Opening) {
    SCOPED_TRACE(Opening);
    bool DesignerOpened = false;
    Show(P, [&](TKalvSForm& F) {
      ApplyFilter(F, {{"COD", "<3"}});
      EXPECT_EQ(P->ViewDataset()->recordCount(), 2);
      EXPECT_EQ(ListOf(F, *P).Columns, "cod+1R den+0L val+1R ");
      pf::ui::test::onNextModal([&](pf::ui::Form& D) {
        DesignerOpened = dynamic_cast<kvz::TFrmViewCols*>(&D) != nullptr;
        D.setModalResult(pf::ui::mrCancel);
      });
      pf::ui::Control& Designer = *F.btnColoaneSuplimentareView;
      pf::ui::test::click(Designer, {Designer.width() / 2, Designer.height() / 2});
    });
    pf::ui::test::clearModalScripts();
    EXPECT_TRUE(DesignerOpened);
    EXPECT_NE(std::find(Host.shown.begin(), Host.shown.end(), SafeMode), Host.shown.end())
        << ::testing::PrintToString(Host.shown);
    EXPECT_TRUE(pf::rtl::fileExists(File));
  }
  std::remove(File.c_str());
  g_CurrentConnection = OldCurrent;
}

// A condition whose compared numbers alone change is read by the server once: the check's temporary view, a row of
// pg_rewrite, is made for the first condition and not for the second (the session's own counts in its open
// transaction show it), and the second still shows its own rows. A condition calling more than a passed one is
// refused each time, naming the routine, and so is one whose output column's position alone changes.
TEST_F(UserTextPg, AConditionWhoseNumbersAloneChangeIsReadByTheServerOnce) {
  const auto ViewsMade = [&] {
    return Scalar(*Conn, "SELECT n_tup_ins::text FROM pg_stat_xact_sys_tables "
                         "WHERE relid = 'pg_catalog.pg_rewrite'::regclass");
  };
  Conn->startTransaction();
  Show(P, [&](TKalvSForm& F) {
    const std::string Start = ViewsMade();
    ApplyFilter(F, {{"VAL", "=120"}});
    ASSERT_EQ(P->ViewDataset()->recordCount(), 1);
    EXPECT_EQ(P->ViewDataset()->fieldByName("cod").asInteger(), 12);
    const std::string Checked = ViewsMade();
    EXPECT_NE(Checked, Start);
    ApplyFilter(F, {{"VAL", "=370"}});
    ASSERT_EQ(P->ViewDataset()->recordCount(), 1);
    EXPECT_EQ(P->ViewDataset()->fieldByName("cod").asInteger(), 37);
    EXPECT_EQ(ViewsMade(), Checked);
    const ListState Shown = ListOf(F, *P);
    for (const char* Pid : {"0", "<pid>", "1"}) {
      const std::string Cell = Expanded((std::string("@pg_terminate_backend(") + Pid + ") is not null").c_str());
      SCOPED_TRACE(Cell);
      const std::size_t Messages = Host.shown.size();
      ApplyFilter(F, {{"VAL", "=370"}, {"DEN", Cell}});
      EXPECT_EQ(ListOf(F, *P), Shown);
      ASSERT_EQ(Host.shown.size(), Messages + 1);
      EXPECT_EQ(LastMessage().rfind("Eroare in conditie!\n", 0), 0u) << LastMessage();
      EXPECT_NE(LastMessage().find("pg_terminate_backend"), std::string::npos) << LastMessage();
      ExpectOtherConnectionUntouched();
    }
    // A number standing as an output column's position picks whose operators the server uses: after the text with
    // 1 passed, the text with 2 is read anew and refused, naming the extension's routine it calls.
    const struct {
      const char* First;
      const char* Second;
    } Twins[] = {
        {"@exists(select 1, '(1)'::cube from kvzut.t order by 1)",
         "@exists(select 1, '(1)'::cube from kvzut.t order by 2)"},
        {"@exists(select 1, '(1)'::cube from kvzut.t group by 1)",
         "@exists(select 1, '(1)'::cube from kvzut.t group by 2)"},
        {"@exists(select distinct on (1) 1, '(1)'::cube from kvzut.t)",
         "@exists(select distinct on (2) 1, '(1)'::cube from kvzut.t)"},
    };
    for (const auto& T : Twins) {
      SCOPED_TRACE(T.Second);
      const std::size_t Messages = Host.shown.size();
      ApplyFilter(F, {{"DEN", T.First}});
      EXPECT_EQ(Host.shown.size(), Messages) << LastMessage();
      EXPECT_EQ(P->ViewDataset()->recordCount(), 40);
      const ListState Passed = ListOf(F, *P);
      const std::string Read = ViewsMade();
      ApplyFilter(F, {{"DEN", T.Second}});
      EXPECT_NE(ViewsMade(), Read);
      EXPECT_EQ(ListOf(F, *P), Passed);
      ASSERT_EQ(Host.shown.size(), Messages + 1);
      EXPECT_EQ(LastMessage().rfind("Eroare in conditie!\n", 0), 0u) << LastMessage();
      EXPECT_NE(LastMessage().find("of the extension cube"), std::string::npos) << LastMessage();
    }
  });
  Conn->rollback();
  EXPECT_FALSE(Conn->inTransaction());
}

}  // namespace
