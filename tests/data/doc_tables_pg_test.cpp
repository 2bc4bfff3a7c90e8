/*
 * Runs the locking, posting, cancelling and deleting of documents against a live PostgreSQL
 * server, with up to two user sessions on one document. A test calls Prepare first, which builds
 * the schema and keeps the administrator's session; the user sessions then edit through a
 * TDocTables, and Admin reads doc, docl and doc_lock from outside to see what was really
 * committed. NetEdit takes the lock and reads the document again, the edits gather in the change
 * logs of the tables, and NetPost writes them in one transaction. The last test builds the same
 * pair of tables from a textual module description instead.
 */
#include <atomic>
#include <iostream>
#include <thread>

#include "data_support.h"
#include "doc_support.h"
#include "data/KalvErrors.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/streaming.h"
#include "pf/db/memtable.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"

namespace {

// Create makes this schema afresh and TearDown drops it, so two runs at the same time on one
// database would destroy each other's data.
const char* const kSchema = "kvz_doc_t";
// Compared as a whole with what EditRefusal returns, but searched for inside the message of a
// refused delete, so the wording has to match the server's exactly.
const char* const kRefused = "Inregistrarea este editata de un alt utilizator";

// Holds the administrator's session for the length of a test. User sessions are locals of the test
// body, so they are gone before TearDown drops the schema.
struct DocPg : DataTest {
  const kvz::testing::PgServer* Srv = nullptr;
  TSampleDocument Sample;
  std::unique_ptr<TKalvSQLConnection> Admin;

  std::unique_ptr<TKalvSQLConnection> Connect() { return Sample.Connect(); }
  std::unique_ptr<TKalvSQLConnection> Session() { return Sample.Session(); }
  // The initialiser follows the declaration order of TSampleDocument. Its members are all strings,
  // so a swapped pair would still compile.
  void Prepare(const kvz::testing::PgServer& S) {
    Srv = &S;
    Sample = {S.host, S.port, S.user, S.password, S.database, kSchema};
    Admin = Sample.Create();
  }
  std::int64_t Num(TKalvSQLConnection& C, const std::string& Sql) { return C.execScalar(Sql).asInt64(); }
  std::string Text(TKalvSQLConnection& C, const std::string& Sql) { return C.execScalar(Sql).asString(); }
  // Admin stays null when a test ends before Prepare, hence the check. The traces are printed
  // before the inherited TearDown runs.
  void TearDown() override {
    if (HasFailure())
      for (const auto& T : Traces) std::cerr << "trace: " << T.substr(0, 400) << "\n";
    if (HasFailure())
      for (const auto& T : SqlTraces) std::cerr << "sql: " << T.substr(0, 300) << "\n";
    if (Admin) Sample.Drop(*Admin);
    DataTest::TearDown();
  }
};

// Adds a line to the change log of the lines table; codart and the numbers are given, while
// coddocl and coddoc are left to the table. The master must already be in edit or insert,
// otherwise the detail refuses the change.
void AppendLine(TDocTables& D, int Nr, const std::string& Art, double Cant, double Pret) {
  D.Lines.append();
  D.Lines.fieldByName("nrcrt").setAsInteger(Nr);
  D.Lines.fieldByName("codart").setAsString(Art);
  D.Lines.fieldByName("cant").setAsFloat(Cant);
  D.Lines.fieldByName("pret").setAsFloat(Pret);
  D.Lines.post();
}

// Goes from a lock taken in turn, through a race for it, to two posts one after the other, and
// checks that the second post builds on the first instead of overwriting it.
TEST_F(DocPg, TwoSessionsOnOneDocumentOneEditsTheOtherIsRefusedAndBothPostsStay) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  auto CB = Session();
  // Two threads send SQL at the same time further down, so tracing is off before either document
  // is opened.
  SqlTracing = false;
  // Declared after the connections, so the tables are destroyed before the sessions they work on.
  TDocTables A(CA.get()), B(CB.get());
  A.View.Code = B.View.Code = 1;
  A.Master.open();
  B.Master.open();
  ASSERT_EQ(A.Master.NetState(), dsNetBrowse);
  EXPECT_EQ(A.Lines.recordCount(), 3);
  EXPECT_EQ(B.Master.fieldByName("partener").asString(), "Client");

  // in turn
  A.Master.NetEdit();
  EXPECT_EQ(A.Master.NetState(), dsNetEdit);
  EXPECT_TRUE(A.Master.IsLocked());
  EXPECT_EQ(EditRefusal(B), kRefused);
  EXPECT_EQ(B.Master.NetState(), dsNetBrowse);
  EXPECT_FALSE(B.Master.IsLocked());
  A.Master.NetCancel();
  // Counted from another session, so this shows that the cancel's unlock was committed.
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 0);

  // released together from two threads, many rounds
  for (int Round = 0; Round < 30; ++Round) {
    // A starting gate: a thread adds itself and spins until the count is 2, so both ask for the
    // lock as close together as possible.
    std::atomic<int> Ready{0};
    // The dash is neither the empty string nor the refusal, so a thread that stored no result
    // would fail the checks below.
    std::string ErrA = "-", ErrB = "-";
    auto Race = [&Ready](TDocTables& T, std::string& Err) {
      ++Ready;
      while (Ready.load() < 2) std::this_thread::yield();
      Err = EditRefusal(T);
    };
    // std::thread copies its arguments; std::ref makes it work on the real tables and strings. The
    // threads share nothing here but Ready, as each has its own session and its own error string.
    std::thread TA(Race, std::ref(A), std::ref(ErrA));
    std::thread TB(Race, std::ref(B), std::ref(ErrB));
    TA.join();
    TB.join();
    // Unequal flags mean exactly one side holds the lock. It is an ASSERT because picking Winner
    // and Loser below makes no sense when both or neither hold it.
    ASSERT_NE(A.Master.IsLocked(), B.Master.IsLocked()) << "round " << Round;
    TDocTables& Winner = A.Master.IsLocked() ? A : B;
    TDocTables& Loser = A.Master.IsLocked() ? B : A;
    EXPECT_EQ(&Winner == &A ? ErrA : ErrB, "");
    EXPECT_EQ(&Loser == &A ? ErrA : ErrB, kRefused) << "round " << Round;
    EXPECT_EQ(Loser.Master.NetState(), dsNetBrowse);
    EXPECT_EQ(Winner.Master.NetState(), dsNetEdit);
    EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 1);
    // Frees the lock, so the next round starts with an empty doc_lock.
    Winner.Master.NetCancel();
  }

  // the winner posts header and lines
  A.Master.NetEdit();
  A.Master.fieldByName("partener").setAsString("Winner");
  A.Lines.first();
  A.Lines.edit();
  A.Lines.fieldByName("cant").setAsFloat(9);
  A.Lines.post();
  AppendLine(A, 4, "W", 1, 2);
  A.Master.NetPost();
  EXPECT_EQ(A.Master.NetState(), dsNetBrowse);
  EXPECT_FALSE(A.Master.IsLocked());
  EXPECT_EQ(Text(*Admin, "SELECT partener FROM doc WHERE coddoc = 1"), "Winner");
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM docl WHERE coddoc = 1"), 4);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 0);

  // the other edits what the winner posted (reloaded under its lock) and posts its own change
  B.Master.NetEdit();
  // B opened the document before the change and had "Client" and three lines; the reload inside
  // NetEdit is what brings "Winner" and the fourth line.
  EXPECT_EQ(B.Master.fieldByName("partener").asString(), "Winner");
  EXPECT_EQ(B.Lines.recordCount(), 4);
  B.Master.fieldByName("total").setAsFloat(99);
  AppendLine(B, 5, "L", 3, 4);
  B.Master.NetPost();
  EXPECT_EQ(Text(*Admin, "SELECT partener || '/' || total FROM doc WHERE coddoc = 1"), "Winner/99.00");
  EXPECT_EQ(Text(*Admin, "SELECT string_agg(codart || ':' || cant::int, ',' ORDER BY nrcrt) FROM docl WHERE coddoc = 1"),
            "A:9,B:2,C:3,W:1,L:3");
}

// The post procedure is made to fail once the work tables have been written. Server, journal,
// change logs and lock must then stand as before the post, so that the same edits can be posted
// again.
TEST_F(DocPg, PostFailingAfterTheHeaderLeavesServerLogsAndLockAsTheyWere) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  auto CB = Session();
  TDocTables A(CA.get()), B(CB.get());
  A.View.Code = B.View.Code = 1;
  A.Master.open();
  B.Master.open();
  // a pending audit row of the change, written by the post into pass_modif
  Admin->executeDirect("CREATE TABLE pass_modif (datamodif timestamp, persmodif bigint, codmaster bigint, "
                       "tablename text, fieldname text, oldvalue text, newvalue text, explic text)");
  pf::db::MemTable Journal;
  for (const char* F : {"USR", "TBL", "FLD", "OLDV", "NEWV", "EXPL"}) Journal.fieldDefs().add(F, pf::db::ftString, 60);
  Journal.createDataSet();
  // One row in the order of the fields above: user, table, field, old value, new value,
  // explanation. The post adds the document's code, which gives "1:PARTENER:Changed" at the end.
  Journal.appendRecord({"5", "DOC", "PARTENER", "Client", "Changed", "edit"});
  g_ChangeJournal = &Journal;
  g_CurrentConnection = CA.get();
  // Journal is a local reached through a global pointer. This guard is declared after it and so
  // runs first, also when an ASSERT leaves the test early.
  struct Reset {
    ~Reset() { g_ChangeJournal = nullptr; }
  } ResetJournal;
  A.Master.NetEdit();
  A.Master.fieldByName("partener").setAsString("Changed");
  A.Lines.first();
  A.Lines.edit();
  A.Lines.fieldByName("cant").setAsFloat(5);
  A.Lines.post();
  AppendLine(A, 4, "N", 1, 1);
  // SET without LOCAL lasts for the session, so the posts of CA fail until it is set back, while
  // B's session is not touched.
  CA->executeDirect("SET kvz_test.fail_post = '1'");
  EXPECT_THROW(A.Master.NetPost(), EKalvPostError);
  EXPECT_FALSE(CA->inTransaction());
  EXPECT_FALSE(g_PostInProgress);
  // server as before
  EXPECT_EQ(Text(*Admin, "SELECT partener FROM doc WHERE coddoc = 1"), "Client");
  EXPECT_EQ(Text(*Admin, "SELECT string_agg(cant::int::text, ',' ORDER BY nrcrt) FROM docl"), "1,2,3");
  // Asked through CA, because the work tables belong to the user's session. They too are back to
  // the state before the post.
  EXPECT_EQ(Num(*CA, "SELECT count(*) FROM tmp_docl"), 3);
  EXPECT_EQ(Text(*CA, "SELECT partener FROM tmp_doc"), "Client");
  // client: change logs, states and lock kept
  EXPECT_EQ(A.Lines.changeCount(), 2);
  EXPECT_EQ(A.Master.NetState(), dsNetEdit);
  EXPECT_EQ(A.Lines.NetState(), dsNetInsert);  // a line was appended
  EXPECT_TRUE(A.Master.IsLocked());
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 1);
  EXPECT_EQ(EditRefusal(B), kRefused);
  EXPECT_EQ(Journal.recordCount(), 1);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM pass_modif"), 0);
  // fixed and posted again: every line exactly once
  CA->executeDirect("SET kvz_test.fail_post = '0'");
  A.Master.NetPost();
  EXPECT_EQ(Text(*Admin, "SELECT partener FROM doc WHERE coddoc = 1"), "Changed");
  EXPECT_EQ(Text(*Admin, "SELECT string_agg(codart || ':' || cant::int, ',' ORDER BY nrcrt) FROM docl"),
            "A:5,B:2,C:3,N:1");
  EXPECT_EQ(A.Lines.changeCount(), 0);
  EXPECT_EQ(Journal.recordCount(), 0);
  EXPECT_EQ(Text(*Admin, "SELECT codmaster || ':' || fieldname || ':' || newvalue FROM pass_modif"), "1:PARTENER:Changed");
  // An empty refusal means that B is now editing, so it has to cancel to give the lock back.
  EXPECT_EQ(EditRefusal(B), "");
  B.Master.NetCancel();
}

// A document larger than one write-back batch, with one bad line in the middle. It shows that the
// batches share one transaction and that a repeated post neither loses nor doubles a line.
TEST_F(DocPg, BadLineOfANewDocumentRollsTheWholePostBackAndTheFixedPostWritesEveryLineOnce) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  TDocTables A(CA.get());
  A.Master.NetAppend();
  ASSERT_EQ(A.Master.NetState(), dsNetInsert);
  EXPECT_TRUE(A.Master.IsLocked());
  A.Master.fieldByName("partener").setAsString("New");
  for (int i = 1; i <= 2500; ++i) AppendLine(A, i, "X" + std::to_string(i), i == 1500 ? -1 : 1, 2);
  // New lines get temporary codes counting down from -1, so the last of 2500 has -2500. Real codes
  // arrive with the reload after a good post.
  EXPECT_EQ(A.Lines.fieldByName("coddocl").asInteger(), -2500);
  SqlTraces.clear();
  EXPECT_THROW(A.Master.NetPost(), EKalvPostError);
  Strings Batches;
  for (const auto& T : SqlTraces)
    if (T.find("FastApplyUpdates") == 0 && T.find("INSERT INTO TMP_DOCL") != std::string::npos)
      Batches.push_back(T.substr(0, T.find(" rows")));
  EXPECT_EQ(Batches, (Strings{"FastApplyUpdates 1000", "FastApplyUpdates 1000", "FastApplyUpdates 500"}));
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc"), 1);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM docl"), 3);
  EXPECT_EQ(Num(*CA, "SELECT count(*) FROM tmp_docl"), 0);
  // NetAppend put this header row there before the post began its transaction, so the rollback
  // leaves it in place.
  EXPECT_EQ(Num(*CA, "SELECT count(*) FROM tmp_doc WHERE coddoc = 0"), 1);
  EXPECT_EQ(A.Lines.changeCount(), 2500);
  EXPECT_EQ(A.Master.NetState(), dsNetInsert);
  // fixed and posted again
  ASSERT_TRUE(A.Lines.locate("nrcrt", pf::rtl::Value(1500)));
  A.Lines.edit();
  A.Lines.fieldByName("cant").setAsFloat(1);
  A.Lines.post();
  A.Master.NetPost();
  EXPECT_EQ(A.Master.NetState(), dsNetBrowse);
  const std::int64_t Cod = A.Master.LastRecId();
  EXPECT_GT(Cod, 100);  // a sequence value taken by the failed post is not given back
  const std::string Where = " FROM docl WHERE coddoc = " + std::to_string(Cod);
  EXPECT_EQ(Num(*Admin, "SELECT count(*)" + Where), 2500);
  // Together with the count above, 2500 different numbers in 2500 rows prove that each line was
  // written once.
  EXPECT_EQ(Num(*Admin, "SELECT count(DISTINCT nrcrt)" + Where), 2500);
  EXPECT_EQ(Num(*Admin, "SELECT min(cant)::int" + Where), 1);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc"), 2);
  EXPECT_EQ(A.Lines.recordCount(), 2500);  // reloaded with real codes
  EXPECT_GT(A.Lines.fieldByName("coddocl").asInteger(), 0);
}

// A delete has to respect the lock of another session just as an edit does, and must work once
// that lock is released.
TEST_F(DocPg, DeleteOfADocumentAnotherSessionHoldsIsRefused) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  auto CB = Session();
  TDocTables A(CA.get()), B(CB.get());
  A.View.Code = B.View.Code = 1;
  A.Master.open();
  B.Master.open();
  A.Master.NetEdit();
  try {
    B.Master.NetDelete();
    ADD_FAILURE() << "deleted";
  } catch (const pf::db::EServerError& E) {
    // Searched for rather than compared, since here the server's message may carry more text
    // around the wording.
    EXPECT_NE(E.message().find(kRefused), std::string::npos) << E.message();
  }
  EXPECT_FALSE(CB->inTransaction());
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc WHERE coddoc = 1"), 1);
  A.Master.NetCancel();
  B.Master.NetDelete();
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc WHERE coddoc = 1"), 0);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM docl"), 0);
}

// A host's module class: its tables and query come from its description; the host's code only points the master
// at the document it shows.
class TDocModule : public TKalvDBModule {
public:
  using TKalvDBModule::TKalvDBModule;
  // Has to equal the class name in the description and the one given to registerClass.
  std::string className() const override { return "TDocModule"; }
  TTestView* View = nullptr;
  // The view is handed to the master before the inherited loaded() runs, so an open started from
  // there already finds record code 1.
  void loaded() override {
    View = new TTestView();
    View->Code = 1;
    if (auto* M = dynamic_cast<TKalvDBMasterTable*>(findComponent("DocMaster"))) M->SetCurrentView(View);
    TKalvDBModule::loaded();
  }
  // The master is a component of the module and outlives this body, so it is closed and loses its
  // view before the view is deleted.
  ~TDocModule() override {
    if (auto* M = dynamic_cast<TKalvDBMasterTable*>(findComponent("DocMaster"))) {
      M->close();
      M->ClearCurrentView();
    }
    delete View;
  }
};

// DocLines has neither ModuleOpen nor Active set, so it is expected to open along with its master.
// No connection is named either: the tables take the module's, and <owner> becomes its schema.
const char* const kDocModuleDescription = R"(object DocModule: TDocModule
  object DocMaster: TKalvDBMasterTable
    TableName = 'TMP_DOC'
    ModuleOpen = True
  end
  object DocLines: TKalvDBDetailTable
    TableName = 'TMP_DOCL'
    MasterTable = DocMaster
    MasterSource = DocMaster
    MasterFields = 'coddoc'
    IndexFieldNames = 'coddoc'
  end
  object QLines: TKalvDBSQLTable
    SQL.Strings = ('SELECT count(*) AS n FROM <owner>.docl')
    Active = True
  end
end
)";

TEST_F(DocPg, AModuleMadeFromItsDescriptionOpensItsMasterItsDetailAndItsQueryOnItsConnection) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  // Both registrations must come before AllocModule, which creates the components from the text by
  // their class names.
  pf::rtl::registerClass<TDocModule, TKalvDBModule>("TDocModule");
  pf::rtl::registerDescription(kDocModuleDescription);
  TKalvDBModule* Module = nullptr;
  TKalvDBModule::AllocModule(Module, MakeModule<TDocModule>, CA.get());
  ASSERT_NE(Module, nullptr);
  auto* Master = dynamic_cast<TKalvDBMasterTable*>(Module->findComponent("DocMaster"));
  auto* Lines = dynamic_cast<TKalvDBDetailTable*>(Module->findComponent("DocLines"));
  auto* Q = dynamic_cast<TKalvDBSQLTable*>(Module->findComponent("QLines"));
  ASSERT_TRUE(Master && Lines && Q);
  EXPECT_EQ(Lines->MasterTable(), Master);
  EXPECT_TRUE(Master->active());
  EXPECT_TRUE(Lines->active());
  EXPECT_TRUE(Q->active());
  EXPECT_EQ(Master->connection(), CA.get());
  EXPECT_EQ(Master->fieldByName("partener").asString(), "Client");
  EXPECT_EQ(Lines->recordCount(), 3);
  EXPECT_EQ(Q->fieldByName("n").asInteger(), 3);
  TKalvDBModule::ReleaseModule(Module);
  EXPECT_EQ(Module, nullptr);
}

}  // namespace
