/*
 * Checks the document tables, their field rules, designed SQL and action checks without a
 * database: a recording driver gives canned rows and keeps the statements it receives. Start
 * chooses the dialect and sets the answers, a TDocTables opens the document, and the tests compare
 * the server calls, states and messages that each Net operation causes. Calls returns the log and
 * empties it, so it splits a test into steps. Answers stay the same whatever is written, so a
 * reload brings back the canned rows. Host hooks and global switches are shared between tests and
 * are put back by the test or its TearDown.
 */
#include <regex>

#include "data_support.h"
#include "doc_support.h"
#include "data/KalvErrors.h"
#include "data/SqLiteDB.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"

namespace {

using pf::db::ArgMode;
using pf::db::ColumnInfo;
using pf::db::ProcArg;
using pf::db::ProcInfo;
using pf::db::SqlType;

// Describes a procedure of the KVZ schema as the driver's metadata lookup would return it;
// isFunction is false, so calls are made without a return value.
ProcInfo Proc(const std::string& Name, std::vector<ProcArg> Args) {
  ProcInfo P;
  P.schema = "KVZ";
  P.name = Name;
  P.isFunction = false;
  P.args = std::move(Args);
  return P;
}

// A recording server with the sample package: work tables TMP_DOC (one header) and TMP_DOCL (two lines).
struct DocFake : DataTest {
  pf::db::FakeDriver* Fake = nullptr;
  std::unique_ptr<TKalvSQLConnection> C;

  // g_PostgreSQL is set before the connection is made, so that everything after it sees one
  // dialect. The answers are matched as regular expressions against the SQL text.
  void Start(bool Pg) {
    g_PostgreSQL = Pg;
    C = MakeConnection(Fake, "KVZ");
    // Oracle addresses a routine inside a package, KVZ.PKG_DOC.SP_LOCKRECORD; on PostgreSQL the
    // package name is part of the routine's own name, KVZ.PKG_DOC_SP_LOCKRECORD.
    const std::string Sep = Pg ? "_" : ".";
    const ProcArg Cod{"P_COD", ArgMode::In, SqlType::Numeric, "numeric"};
    for (const char* N : {"SP_GOTORECORD", "SP_LOCKRECORD", "SP_DELETERECORD"})
      Fake->setProcMetadata(std::string("KVZ.PKG_DOC") + Sep + N, {Proc(N, {Cod})});
    Fake->setProcMetadata(std::string("KVZ.PKG_DOC") + Sep + "SP_INSERTRECORD", {Proc("SP_INSERTRECORD", {})});
    // P_COD is InOut: the code of the document goes in and the code it was saved under comes back,
    // 55 in the answer below.
    Fake->setProcMetadata(std::string("KVZ.PKG_DOC") + Sep + "SP_POSTRECORDS",
                          {Proc("SP_POSTRECORDS", {{"P_INSERT", ArgMode::In, SqlType::Numeric, "numeric"},
                                                   {"P_COD", ArgMode::InOut, SqlType::Numeric, "numeric"}})});
    Fake->setProcMetadata("KVZ.SP_CLEARTABLE",
                          {Proc("SP_CLEARTABLE", {{"P_TABLE", ArgMode::In, SqlType::String, "varchar"}})});
    // The closing $ keeps this answer from also serving TMP_DOCL, whose name begins the same way.
    Fake->answer("FROM (KVZ\\.)?TMP_DOC$", Rows({{"CODDOC", SqlType::Integer}, {"PARTENER", SqlType::String, 60}},
                                                 {{"1", "Client"}}));
    // Two lines of document 1, codes 11 and 12, with quantities 2 and 3. Many numbers expected in
    // the tests come from these rows.
    Fake->answer("FROM (KVZ\\.)?TMP_DOCL$",
                 Rows({{"CODDOCL", SqlType::Integer}, {"CODDOC", SqlType::Integer}, {"NRCRT", SqlType::Integer},
                       {"CANT", SqlType::Float}},
                      {{"11", "1", "1", "2"}, {"12", "1", "2", "3"}}));
    Fake->answer("SP_POSTRECORDS", Rows({{"P_COD", SqlType::Numeric}}, {{"55"}}));
  }

  // The routines and lock calls the server saw, in order, with the transaction statements.
  Strings Calls() {
    // Reduces each statement to the first name the pattern finds and skips those without one. The
    // search takes the leftmost match, so UNLOCKDOCEDITAT is not mistaken for the LOCKDOCEDITAT
    // inside it. The pattern is case-sensitive, which is why both spellings of DELETE are listed.
    Strings Out;
    static const std::regex Re(
        "(SP_[A-Z]+|LOCKDOCEDITAT|UNLOCKDOCEDITAT|^BEGIN$|^COMMIT$|^ROLLBACK|^SAVEPOINT|^RELEASE|Delete FROM "
        "[A-Z._]+|INSERT INTO [A-Z._]+|UPDATE [A-Z._]+|DELETE FROM [A-Z._]+|SELECT \\* FROM [A-Z._]+)");
    for (const auto& S : Fake->statements()) {
      std::smatch M;
      if (std::regex_search(S, M, Re)) Out.push_back(M.str(1));
    }
    // Emptying the log means the next call reports just what happened since; tests also call
    // Calls() without using the result to discard a step.
    Fake->clearLog();
    return Out;
  }
};

// On a table that was never opened, a cancel still raises its event but does nothing else, and a
// post is refused by name. Neither may reach the server.
TEST_F(DocFake, CreatedTableIsInactiveCancelIgnoredAndPostRefused) {
  Start(false);
  TDocTables D(C.get());
  int Cancels = 0;
  D.Master.BeforeNetCancel = [&](TKalvDBTable*) { ++Cancels; };
  EXPECT_EQ(D.Master.NetState(), dsNetInactive);
  D.Master.NetCancel();
  EXPECT_EQ(Cancels, 1);
  try {
    D.Master.NetPost();
    FAIL();
  } catch (const pf::db::EDatabaseError& E) {
    EXPECT_EQ(std::string(E.what()), "DocMaster: Database not in edit/insert mode");
  }
  EXPECT_TRUE(Fake->statements().empty());
}

// Walks one document through open, edit, post, append, cancel, delete and close, and fixes the
// exact order of server calls at each step. A change in that order is a change in behaviour for
// the package routines.
TEST_F(DocFake, StateTransitionsOnOracleWithTheServerCallsSeen) {
  Start(false);
  TDocTables D(C.get());
  D.View.Code = 1;
  Strings States;
  // Records a change as "old>new" with the numeric values of the enumeration.
  D.Master.OnNetStateChange = [&](TKalvDBTable*, TKalvDBNetState O, TKalvDBNetState N) {
    States.push_back(std::to_string(O) + ">" + std::to_string(N));
  };
  D.Master.open();
  // Opening puts the schema in front of the table name and closing takes it off again, as checked
  // at the end. NumeTabla leaves out both the schema and the TMP_ prefix.
  EXPECT_EQ(D.Master.TableName(), "KVZ.TMP_DOC");
  EXPECT_EQ(D.Master.NumeTabla(), "DOC");
  // Both tables are opened as they stand, then the work tables are emptied, lines before header,
  // SP_GOTORECORD fills them for the view's record, and both are read again.
  EXPECT_EQ(Calls(), (Strings{"SELECT * FROM KVZ.TMP_DOC", "SELECT * FROM KVZ.TMP_DOCL", "Delete FROM KVZ.TMP_DOCL",
                              "SP_CLEARTABLE", "SP_GOTORECORD", "SELECT * FROM KVZ.TMP_DOC",
                              "SELECT * FROM KVZ.TMP_DOCL"}));
  EXPECT_EQ(D.Master.NetState(), dsNetBrowse);

  // edit: the lock procedure, then the document read again under the lock
  D.Master.NetEdit();
  EXPECT_EQ(Calls(), (Strings{"SP_LOCKRECORD", "Delete FROM KVZ.TMP_DOCL", "SP_CLEARTABLE", "SP_GOTORECORD",
                              "SELECT * FROM KVZ.TMP_DOC", "SELECT * FROM KVZ.TMP_DOCL"}));
  EXPECT_TRUE(D.Master.IsLocked());
  D.Master.NetEdit();  // already editing: nothing, no second lock
  EXPECT_TRUE(Calls().empty());

  // post: one transaction around the qualified array statements and the post procedure, then the reload
  D.Master.fieldByName("PARTENER").setAsString("Nou");
  D.Lines.append();
  D.Lines.fieldByName("NRCRT").setAsInteger(3);
  D.Lines.post();
  // The new line gets the temporary code -1, and its CODDOC is filled from the header through the
  // master link.
  EXPECT_EQ(D.Lines.fieldByName("CODDOCL").asInteger(), -1);
  EXPECT_EQ(D.Lines.fieldByName("CODDOC").asInteger(), 1);
  D.Master.NetPost();
  // Work table rows go first, lines before header, and SP_POSTRECORDS then reads them inside the
  // same transaction. The reload starts after COMMIT, so a failed reload could not undo the post.
  EXPECT_EQ(Calls(), (Strings{"BEGIN", "INSERT INTO KVZ.TMP_DOCL", "UPDATE KVZ.TMP_DOC", "SP_POSTRECORDS", "COMMIT",
                              "Delete FROM KVZ.TMP_DOCL", "SP_CLEARTABLE", "SP_GOTORECORD",
                              "SELECT * FROM KVZ.TMP_DOC", "SELECT * FROM KVZ.TMP_DOCL"}));
  // The code returned through P_COD becomes LastRecId, and the view is moved to it, so the reload
  // shows the saved document rather than number 1.
  EXPECT_EQ(D.Master.LastRecId(), 55);
  EXPECT_EQ(D.View.Code, 55);
  EXPECT_FALSE(D.Master.IsLocked());
  EXPECT_EQ(D.Master.NetState(), dsNetBrowse);

  // append: clear and insert procedures, a lock marked without a server call; cancel does not reload
  D.Master.NetAppend();
  EXPECT_EQ(Calls(), (Strings{"Delete FROM KVZ.TMP_DOCL", "SP_CLEARTABLE", "SP_INSERTRECORD",
                              "SELECT * FROM KVZ.TMP_DOC", "SELECT * FROM KVZ.TMP_DOCL"}));
  EXPECT_EQ(D.Master.NetState(), dsNetInsert);
  EXPECT_TRUE(D.Master.IsLocked());
  D.Master.NetCancel();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(D.Master.NetState(), dsNetBrowse);

  // a cancelled edit reloads the document
  D.Master.NetEdit();
  // Drops the calls of the edit, so the next comparison sees the cancel alone.
  Calls();
  D.Master.NetCancel();
  EXPECT_EQ(Calls(), (Strings{"Delete FROM KVZ.TMP_DOCL", "SP_CLEARTABLE", "SP_GOTORECORD",
                              "SELECT * FROM KVZ.TMP_DOC", "SELECT * FROM KVZ.TMP_DOCL"}));

  // delete of a locked document is refused; of a browsed one runs the delete procedure
  D.Master.NetEdit();
  EXPECT_THROW(D.Master.NetDelete(), pf::db::EDatabaseError);
  D.Master.NetCancel();
  Calls();
  D.Master.NetDelete();
  EXPECT_EQ(Calls().at(0), "SP_DELETERECORD");
  D.Master.close();
  EXPECT_EQ(D.Master.NetState(), dsNetInactive);
  EXPECT_EQ(D.Master.TableName(), "TMP_DOC");
  // The first recorded change is the one made by open(). It is kept as numbers, so reordering
  // TKalvDBNetState would break this check.
  EXPECT_EQ(States.front(), "3>2");
}

// A detail table follows the state of its master: its rows can be changed when the master is in
// edit or insert, and a cancel of the master empties its change log.
TEST_F(DocFake, DetailsNumberNewRowsAndRefuseEditsWhileTheMasterBrowses) {
  Start(false);
  TDocTables D(C.get());
  D.View.Code = 1;
  D.Master.open();
  try {
    D.Lines.edit();
    FAIL();
  } catch (const pf::db::EDatabaseError& E) {
    EXPECT_EQ(std::string(E.what()), "Master table not in edit/insert mode!");
  }
  // The refusal comes before the dataset changes state, so no half-begun edit is left on the line.
  EXPECT_EQ(D.Lines.state(), pf::db::dsBrowse);
  D.Master.NetEdit();
  for (int i = 0; i < 3; ++i) {
    D.Lines.append();
    D.Lines.post();
  }
  // Three appended rows receive -1, -2 and -3, so rows not yet saved stay distinct under the key
  // field.
  EXPECT_EQ(D.Lines.fieldByName("CODDOCL").asInteger(), -3);
  // Setting the same master a second time must not enter the detail twice, or it would be handled
  // twice in a post.
  D.Lines.SetMasterTable(&D.Master);
  EXPECT_EQ(D.Master.DetailCount(), 1);
  D.Master.NetCancel();
  EXPECT_EQ(D.Lines.changeCount(), 0);
}

// On PostgreSQL the lock is a function call with bound values. The second half checks how the
// server's error text is turned into what the user reads.
TEST_F(DocFake, PostgreSqlLockThroughBoundValuesAndRefusalWording) {
  Start(true);
  TDocTables D(C.get());
  D.View.Code = 7;
  D.Master.open();
  Fake->clearLog();
  D.Master.NetEdit();
  const auto& Log = Fake->log();
  // The iterator points into the driver's log, so the log must not be cleared before the last
  // check on it.
  auto It = std::find_if(Log.begin(), Log.end(), [](const auto& S) { return S.sql.find("LOCKDOCEDITAT") != std::string::npos; });
  ASSERT_NE(It, Log.end());
  EXPECT_EQ(It->sql, "SELECT LOCKDOCEDITAT(:N, :F, :R, :U)");
  ASSERT_EQ(It->binds.size(), 4u);
  EXPECT_EQ(It->binds[0].value, "DOC");
  EXPECT_EQ(It->binds[1].value, "CODDOC");
  // The view asks for record 7 while the canned header row says 1, so the lock key is shown to
  // come from the view's record code.
  EXPECT_EQ(It->binds[2].value, "7");
  D.Master.NetCancel();

  struct Case {
    std::string Server, Shown;
  };
  // The shown text starts at the known wording and ends at the first line break, whether \n or \r,
  // so prefix and context fall away. An error without the wording is shown as the plain refusal.
  for (const Case& K : {Case{"ERROR:  Inregistrarea este editata de un alt utilizator\nCONTEXT: PL/pgSQL function",
                             "Inregistrarea este editata de un alt utilizator"},
                        Case{"ERROR: x Inregistrarea este editata de un alt utilizator (ion)\rmore",
                             "Inregistrarea este editata de un alt utilizator (ion)"},
                        Case{"ERROR: function lockdoceditat does not exist",
                             "Inregistrarea este editata de un alt utilizator"}}) {
    Fake->fail("LOCKDOCEDITAT", pf::db::EServerError(K.Server), 1);
    try {
      D.Master.NetEdit();
      ADD_FAILURE() << K.Server;
    } catch (const pf::db::EServerError& E) {
      EXPECT_EQ(E.message(), K.Shown);
    }
    // After a refusal the table is back in browse with no lock and no open transaction, which also
    // lets the next case start from the same point.
    EXPECT_EQ(D.Master.NetState(), dsNetBrowse);
    EXPECT_FALSE(D.Master.IsLocked());
    EXPECT_FALSE(C->inTransaction());
  }
  // Just the prefix is cut off; a suffix such as _2 belongs to the name and stays.
  TKalvDBMasterTable Parts;
  Parts.SetTableName("TMP_NPARTTR_2");
  EXPECT_EQ(Parts.NumeTabla(), "NPARTTR_2");
}

// SkipLockRecord leaves out the taking of the lock but not its release. The release is seen here
// on a cancel: one unlock call although no lock call was made.
TEST_F(DocFake, SkipLockRecordTakesNoLockButPostStillUnlocks) {
  Start(true);
  TDocTables D(C.get());
  D.View.Code = 3;
  D.Master.SkipLockRecord = true;
  D.Master.open();
  Fake->clearLog();
  D.Master.NetEdit();
  Strings S = Calls();
  EXPECT_EQ(std::count(S.begin(), S.end(), "LOCKDOCEDITAT"), 0);
  D.Master.NetCancel();
  S = Calls();
  EXPECT_EQ(std::count(S.begin(), S.end(), "UNLOCKDOCEDITAT"), 1);
}

// The presence of a marker file is what counts, since both are written empty.
// ReadDocumentTableMarkers turns them into global switches, and a switch without its file keeps
// its default.
TEST_F(DocFake, MarkerFilesChooseThePlatformApplyAndOldCommit) {
  TempProgramFolder Dir;
  Dir.write("SkipFastApplyUpdates.dat", "");
  Dir.write("OldCommitUpdate.dat", "");
  ReadDocumentTableMarkers();
  EXPECT_FALSE(g_FastApplyUpdates);
  EXPECT_TRUE(g_OldCommitUpdate);
  EXPECT_FALSE(g_TestNetPost);
  Start(false);
  TDocTables D(C.get());
  D.View.Code = 1;
  D.Master.open();
  D.Master.NetEdit();
  D.Lines.append();
  D.Lines.fieldByName("NRCRT").setAsInteger(9);
  D.Lines.post();
  Fake->clearLog();
  // The canned reply reports one affected row for the platform's own INSERT.
  pf::db::ResultSet One;
  One.rowsAffected = 1;
  // The pattern asks for a column list after the table name. The fast write-back sends VALUES
  // right after the name, so it would not match.
  Fake->answer("^INSERT INTO KVZ.TMP_DOCL \\(", One);
  D.Lines.NetUpdateRecord();
  const Strings S = Fake->statements();
  ASSERT_FALSE(S.empty());
  EXPECT_EQ(S[0].find("INSERT INTO KVZ.TMP_DOCL ("), 0u) << S[0];  // the platform's statement, with column names
  EXPECT_EQ(D.Lines.changeCount(), 0);  // committed at once with OldCommitUpdate.dat
  D.Master.NetCancel();
  // The files are removed and the switches read again, because the globals outlive this test and
  // would change how later ones write back.
  std::remove(Dir.file("SkipFastApplyUpdates.dat").c_str());
  std::remove(Dir.file("OldCommitUpdate.dat").c_str());
  ReadDocumentTableMarkers();
  EXPECT_TRUE(g_FastApplyUpdates);
}

// In test mode a post compares the document before saving with the one reloaded after it, and
// reports fields that differ. Answering Yes enters the field in the list of ignored ones.
TEST_F(DocFake, TestModeComparesSnapshotsAndKeepsTheIgnoreFile) {
  TempProgramFolder Dir;
  Start(false);
  g_TestNetPost = true;
  TDocTables D(C.get());
  D.View.Code = 1;
  D.Master.open();
  D.Master.NetEdit();
  D.Master.fieldByName("PARTENER").setAsString("Altul");  // the reload gives "Client" back: a difference
  Messages.clear();
  g_DataServices.ShowMessage = [this](const std::string& Text, const std::string&, TMsgDlgType, TMsgDlgButtons,
                                      TMsgDlgBtn, int) -> std::uint16_t {
    Messages.push_back(Text);
    return 6;  // Yes: ignore the field from now on
  };
  D.Master.NetPost();
  g_TestNetPost = false;
  ASSERT_EQ(Messages.size(), 1u);
  // The table name, the field and both values appear in the question: "Altul" was typed, and the
  // canned reload returned "Client".
  EXPECT_NE(Messages[0].find("DOC.PARTENER#: [Altul] <> [Client]...##IGNORE field?#"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Dir.file("NetPOST/DOC.FDS")));
  EXPECT_TRUE(std::filesystem::exists(Dir.file("NetPOST/DOCL.FDS")));
  // Fourteen characters are twelve for DOC.PARTENER plus the line end \r\n, so this checks the
  // first entry complete with its terminator.
  EXPECT_EQ(Dir.read("NetPOST/DOC_IGNORE.TXT").substr(0, 14), "DOC.PARTENER\r\n");
}

// The rows first read 1 and 2, and the edit makes them 3 and 2. Numbering in stored order changes
// 3 to 1 and leaves the 2; sorting by NRCRT first would have changed both rows.
TEST_F(DocFake, AutoNumberRenumbersInNaturalOrderOnlyWhatDiffers) {
  Start(false);
  TKalvDBDetailTable T;
  T.setConnection(C.get());
  T.SetTableName("TMP_DOCL");
  T.SetAutoNumberingFieldName("NRCRT");
  T.open();
  T.edit();
  T.fieldByName("NRCRT").setAsInteger(3);
  T.post();
  // Empties the change log, so the count at the end comes from AutoNumber and not from the edit
  // above.
  T.commitUpdates();
  AutoNumber(T);
  T.first();
  EXPECT_EQ(T.fieldByName("NRCRT").asInteger(), 1);
  T.next();
  EXPECT_EQ(T.fieldByName("NRCRT").asInteger(), 2);
  EXPECT_EQ(T.changeCount(), 1);  // only the row that differed was changed
  // A table that was given no numbering field falls back to this name.
  TKalvDBDetailTable U;
  EXPECT_EQ(U.AutoNumberingFieldName(), "AutoNumbering");
}

// Clones are separate cursors over the lines, with their own index and filter. A document refresh
// has to restore those settings, while RefreshClone deliberately returns the clone to the
// unfiltered lines.
TEST_F(DocFake, ClonesKeepIndexAndFilterOverARefresh) {
  Start(false);
  TDocTables D(C.get());
  D.View.Code = 1;
  D.Master.open();
  pf::db::MemTable* K = D.Lines.Clone();
  ASSERT_NE(K, nullptr);
  K->setIndexFieldNames("NRCRT");
  K->setFilter("NRCRT = 2");
  K->setFiltered(true);
  EXPECT_EQ(K->recordCount(), 1);
  D.Master.NetRefresh();
  // The clone is asked for again after the refresh, and the earlier pointer is not used from here
  // on.
  pf::db::MemTable* K2 = D.Lines.Clone();
  ASSERT_NE(K2, nullptr);
  EXPECT_EQ(K2->filter(), "NRCRT = 2");
  EXPECT_TRUE(K2->filtered());
  EXPECT_EQ(K2->recordCount(), 1);
  // refreshing the clones refreshes those that exist and makes no other
  EXPECT_FALSE(D.Lines.HasClone1());
  D.Lines.RefreshClone();
  EXPECT_FALSE(D.Lines.HasClone1());
  EXPECT_FALSE(K2->filtered());
  EXPECT_EQ(K2->recordCount(), D.Lines.recordCount());
}

// A date of zero stands for no date and has to reach the field as null, by either of the two
// setters.
TEST(DocTables, ZeroDateIsStoredAsNull) {
  // Has to run before createDataSet: it is what makes a date-time column come out as
  // TKVDateTimeField, which the cast below relies on.
  InitDocumentTables();
  pf::db::MemTable M;
  M.fieldDefs().add("D", pf::db::ftDateTime);
  M.createDataSet();
  M.appendRecord({pf::rtl::DateTime(45000.5)});
  auto* F = dynamic_cast<TKVDateTimeField*>(M.fields(0));
  ASSERT_NE(F, nullptr);
  // No edit() comes before this call; SetAsDateTime puts the dataset into edit by itself, as the
  // state check shows.
  F->SetAsDateTime(pf::rtl::DateTime(0));
  EXPECT_EQ(M.state(), pf::db::dsEdit);
  EXPECT_TRUE(F->isNull());
  // A real date is stored first, so the null afterwards is due to the second setter and not left
  // over from the first.
  F->setAsDateTime(pf::rtl::DateTime(45001));
  F->setAsDateTime(pf::rtl::DateTime(0));
  EXPECT_TRUE(F->isNull());
}

// The view is passed as a general component and checked when it is set, so a wrong one fails here
// and not later at the first use. Package name and form number are then read through the view.
TEST(DocTables, CurrentViewRefusesWhatIsNoView) {
  TKalvDBMasterTable T;
  pf::rtl::Component Other;
  try {
    T.SetCurrentView(&Other);
    FAIL();
  } catch (const std::exception& E) {
    EXPECT_STREQ(E.what(), "Dataset is not a TKalvDBDataViewProps!");
  }
  TTestView V;
  T.SetCurrentView(&V);
  EXPECT_EQ(T.PackageName(), "PKG_DOC");
  EXPECT_EQ(T.ParentFormIdent(), 7u);
  T.SetTableName("OWNER.TMP_FACT");
  EXPECT_EQ(T.NumeTabla(), "FACT");
  // NumeTabla is empty for a name without TMP_, which is how code can tell that a table is not a
  // work table.
  T.SetTableName("FACT");
  EXPECT_EQ(T.NumeTabla(), "");
}

// The local engine runs SQL over copies of in-memory tables under the names given to them, either
// the whole table or its current row.
TEST(LocalSql, RunsOverCopiesWithCoalesceAsNvl) {
  pf::db::MemTable M;
  M.fieldDefs().add("A", pf::db::ftInteger);
  M.fieldDefs().add("B", pf::db::ftInteger);
  M.createDataSet();
  M.appendRecord({1, pf::rtl::Value::null()});
  M.appendRecord({2, 5});
  M.appendRecord({3, 6});
  TLocalSQLMod L;
  L.AddCursor(&M, "ALLR");
  L.CloneCursor(&M, "ONE");  // M stands on its third row
  L.RunSql("SELECT count(*) AS n, sum(coalesce(B, 10)) AS s FROM ALLR", false);
  // The null in the first row counts as 10, so the sum is 10 + 5 + 6 = 21.
  EXPECT_EQ(L.Query().fieldByName("n").asInteger(), 3);
  EXPECT_EQ(L.Query().fieldByName("s").asInteger(), 21);
  L.RunSql("SELECT A FROM ONE", false);
  EXPECT_EQ(L.Query().recordCount(), 1);
  EXPECT_EQ(L.Query().fieldByName("A").asInteger(), 3);
  L.ClearCursors();
  // Once the cursors are cleared the name ALLR no longer exists, so the same engine must report an
  // error instead of using old rows.
  EXPECT_THROW(L.RunSql("SELECT * FROM ALLR", false), std::exception);
}

}  // namespace

namespace {

// Opens document 1 before each test, so designed SQL can draw on a loaded header and its lines.
struct DesignedSql : DocFake {
  std::unique_ptr<TDocTables> D;
  void SetUp() override {
    DocFake::SetUp();
    Start(false);
    D = std::make_unique<TDocTables>(C.get());
    D->View.Code = 1;
    D->Master.open();
  }
  // The tables go before the connection. The hook is cleared as well, because a test may have
  // pointed it at one of its locals.
  void TearDown() override {
    D.reset();
    g_HostStructureTableHook = nullptr;
    DocFake::TearDown();
  }
  // Flattens the list kept per table into TABLE.FIELD names and sorts them, so the comparison does
  // not depend on the order in which they were found.
  Strings Collected() {
    Strings Out;
    for (const auto& [K, E] : D->Master.ReplaceFldList())
      for (const auto& F : E.Fields) Out.push_back(E.Table->NumeTabla() + "." + F);
    std::sort(Out.begin(), Out.end());
    return Out;
  }
};

TEST_F(DesignedSql, MarkersAreCollectedPerTableOfTheDocument) {
  struct Case {
    std::string Sql;
    Strings Expected;
  };
  // Names are accepted in either case and returned in capitals. A marker is dropped when its table
  // is not part of the document, such as OTHER, or when the table or field part is empty.
  for (const Case& K : {
           Case{"select 1 from x where a <> 1 and b = <doc.partener> and c = <DOCL.CANT> and d = <OTHER.X>",
                {"DOC.PARTENER", "DOCL.CANT"}},
           Case{"where a = <<DOC.CODDOC>> and b = <DOC.PARTENER>", {"DOC.CODDOC"}},
           Case{"where a <> 1 and b <> 2 and c = <DOC.CODDOC>", {}},
           Case{"where a = <> and <DOC.CODDOC>", {"DOC.CODDOC"}},
           Case{"where a = <.X> and <DOC.> and <DOCL.NRCRT>", {"DOCL.NRCRT"}},
       }) {
    // The list grows with each call to FilterFieldsToReplaceFldList, so it is emptied between the
    // cases.
    D->Master.ResetReplaceFldList();
    D->Master.FilterFieldsToReplaceFldList(K.Sql);
    EXPECT_EQ(Collected(), K.Expected) << K.Sql;
  }
}

// Field markers become SQL literals: text is quoted with inner quotes doubled and an empty number
// becomes 0. Text in square brackets is run by the local engine and replaced by its result.
TEST_F(DesignedSql, ValuesGoInQuotedAndBracketCountsComeFromTheLocalEngine) {
  D->Master.FilterFieldsToReplaceFldList("<DOC.PARTENER> <DOC.CODDOC> <DOCL.CANT>");
  D->Master.NetEdit();
  D->Master.fieldByName("PARTENER").setAsString("O'Brien");
  D->Master.fieldByName("CODDOC").clear();
  EXPECT_EQ(D->Master.ExpandFieldMarkers("p = <DOC.PARTENER> and c = <<DOC.CODDOC>> and q = <DOCL.CANT>"),
            "p = 'O''Brien' and c = 0 and q = 2");
  // The count is 2 because the document has two lines. A text with a bracket query comes back in
  // capitals throughout, including the quoted 'a'.
  EXPECT_EQ(D->Master.ExpandFieldMarkers("select n from t where k = [select count(*) from DOCL] and x = 'a'"),
            "SELECT N FROM T WHERE K = 2 AND X = 'A'");
  // An opening bracket without a closing one is left as plain text, in its original case; a
  // closing one before the opening one is an error.
  EXPECT_EQ(D->Master.ExpandFieldMarkers("keep [ this"), "keep [ this");
  EXPECT_THROW(D->Master.ExpandFieldMarkers("a ] b [ c"), std::exception);
  D->Master.NetCancel();
  g_UserCode = 12;
  g_UserGroup = 3;
  // The placeholders are matched in either case, and blanks and line ends around the text are
  // trimmed.
  EXPECT_EQ(D->Master.ExpandUserPlaceholders("  u=<user_id> g=<USER_GROUP> \r\n"), "u=12 g=3");
  // The user globals go back to zero, since other tests would otherwise run as user 12.
  g_UserCode = 0;
  g_UserGroup = 0;
}

// The host's structure table says which fields must be filled in. An empty one stops the post with
// a message before any statement is sent, and the document stays in edit with its changes.
TEST_F(DesignedSql, MandatoryFieldOfTheHostTableStopsThePostBeforeAnythingIsWritten) {
  pf::db::MemTable S;
  S.fieldDefs().add("TABELA", pf::db::ftString, 30);
  S.fieldDefs().add("CAMP", pf::db::ftString, 30);
  S.fieldDefs().add("Obligatoriu", pf::db::ftInteger);
  S.fieldDefs().add("Caption", pf::db::ftString, 60);
  S.fieldDefs().add("Tip", pf::db::ftString, 1);
  S.createDataSet();
  // CANT has 1 in Obligatoriu and is checked; NRCRT has 0 and may stay empty. The message shows
  // the Caption, not the field name.
  S.appendRecord({"DOCL", "CANT", 1, "Cantitate", "D"});
  S.appendRecord({"DOCL", "NRCRT", 0, "Nr", "N"});
  S.setIndexFieldNames("TABELA;CAMP");
  g_HostStructureTableHook = [&S](int) { return &S; };
  Strings Shown;
  g_DataServices.ShowInfoVer = [&Shown](const std::string& T, const std::string& L, const std::string&, int K, int) {
    Shown.push_back(L + "|" + std::to_string(K) + "|" + T);
    return 1;
  };
  D->Master.TipDocTbl = 1001;
  D->Master.OnValidatePost = [](TKalvDBMasterTable*, bool&) {};
  D->Master.NetEdit();
  D->Lines.first();
  D->Lines.edit();
  // For this numeric field a zero counts as not filled in.
  D->Lines.fieldByName("CANT").setAsFloat(0);
  D->Lines.post();
  Fake->clearLog();
  EXPECT_THROW(D->Master.NetPost(), pf::rtl::EAbort);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], "Error: ExtensionValidate|0|Detail: ( DOCL ) ``Nu ai completat campurile:\r\nCantitate");
  // Not even BEGIN was sent, so there is nothing to roll back when the check fails.
  EXPECT_TRUE(Fake->statements().empty());
  EXPECT_EQ(D->Master.NetState(), dsNetEdit);
  // without a host structure table no check runs
  g_HostStructureTableHook = nullptr;
  // The same document, still with a quantity of 0, now posts, which shows that the structure table
  // alone caused the refusal.
  D->Master.NetPost();
  EXPECT_EQ(D->Master.NetState(), dsNetBrowse);
}

}  // namespace

namespace {
// Audit rows wait in the journal until a post writes them. A cancel removes those of its own
// table, DOC, and keeps the row of ALTA, which belongs to another one.
TEST_F(DocFake, CancelDropsThePendingAuditRowsOfTheTable) {
  Start(false);
  pf::db::MemTable Journal;
  for (const char* F : {"USR", "TBL", "FLD", "OLDV", "NEWV", "EXPL"}) Journal.fieldDefs().add(F, pf::db::ftString, 60);
  Journal.createDataSet();
  Journal.appendRecord({"5", "DOC", "PARTENER", "Client", "Altul", ""});
  Journal.appendRecord({"5", "ALTA", "X", "1", "2", ""});
  g_ChangeJournal = &Journal;
  g_CurrentConnection = C.get();
  TDocTables D(C.get());
  D.View.Code = 1;
  D.Master.open();
  D.Master.NetEdit();
  Fake->clearLog();
  D.Master.NetCancel();
  // The journal is a local of this test, so the global pointer is cleared before it goes out of
  // scope.
  g_ChangeJournal = nullptr;
  EXPECT_EQ(Journal.recordCount(), 1);
  EXPECT_EQ(Journal.fields(1)->asString(), "ALTA");
  // The rows are dropped in memory; nothing about them may be sent to the server.
  for (const auto& S : Fake->statements()) EXPECT_EQ(S.find("Pass_MODIF"), std::string::npos) << S;
}
}  // namespace

#include "data/KalvDBDataSource.h"

namespace {

// The structure table is reached through a global hook while it lives, so it is made before the
// document tables and released after them.
struct FieldRules : DocFake {
  std::unique_ptr<TStructureTable> Structure;
  std::unique_ptr<TDocTables> D;
  void SetUp() override {
    DocFake::SetUp();
    Structure = std::make_unique<TStructureTable>();
    Start(false);
    D = std::make_unique<TDocTables>(C.get());
    D->View.Code = 1;
    D->Master.open();
  }
  void TearDown() override {
    D.reset();
    Structure.reset();
    DocFake::TearDown();
  }
  void Rule(const std::string& Table, const std::string& Field, int Kind, int ToBeUpdated, const std::string& Sql) {
    Structure->Rule(Table, Field, Kind, ToBeUpdated, Sql);
  }
};

// Several document kinds share the rules stored under one of them, and other kinds map to
// themselves. Neighbours can differ: 31 and 33 become 104, but 32 stays 32.
TEST(FieldRuleKinds, KindsSharingRulesMapToOne) {
  const std::vector<std::pair<int, int>> Cases{{20, 19}, {26, 19}, {34, 27}, {25, 10}, {98, 17}, {65, 17},
                                               {78, 77}, {86, 77}, {29, 104}, {30, 104}, {31, 104}, {33, 104},
                                               {32, 32}, {104, 104}, {5, 5}};
  for (const auto& [K, R] : Cases) EXPECT_EQ(RuleDocKind(K), R) << K;
}

// A data source takes its document name from the work table. For a table without the TMP_ prefix
// the rules stay off, even though a rule for FACTURI exists.
TEST_F(FieldRules, NamesOfTheDocumentAndRulesOnlyForWorkTables) {
  TKalvDBDataSource DS;
  TKalvDBDetailTable T;
  T.SetTableName("SRC.TMP_FACTURI");
  DS.setDataSet(&T);
  EXPECT_EQ(DS.NumeTablaMaster(), "FACTURI");
  TKalvDBDataSource DS2;
  TKalvDBDetailTable T2;
  T2.SetTableName("FACTURI");
  DS2.setDataSet(&T2);
  Rule("FACTURI", "X", 0, 0, "select 1");
  DS2.SetActiv_SQLonChange(true, "");
  EXPECT_FALSE(DS2.Activ_SQLonChange);
}

// A rule runs when its field changes, and the column names of its result say which fields of the
// row to fill. Changes made by a rule must not start further rules, or two rules could set each
// other off without end.
TEST_F(FieldRules, LocalRuleFillsTheRowWithoutRaisingRulesOfItsOwnChanges) {
  // The marker in brackets is replaced by the new value, so 15 gives 15 * 10 = 150 for CANT. The
  // lines have no field ZZ, so that column is passed over.
  Rule("DOCL", "NRCRT", 0, 0, "<SQLITE>select [<NRCRT>] * 10 as CANT, 'x''y' as ZZ from DOC");
  Rule("DOCL", "CANT", 0, 0, "<SQLITE>select 99 as NRCRT from DOC");
  TKalvDBDataSource DS;
  DS.setDataSet(&D->Lines);
  DS.SetActiv_SQLonChange(true, "DOCL");
  ASSERT_TRUE(DS.Activ_SQLonChange);
  D->Master.NetEdit();
  D->Lines.first();
  D->Lines.edit();
  D->Lines.fieldByName("NRCRT").setAsInteger(15);
  EXPECT_EQ(D->Lines.fieldByName("CANT").asInteger(), 150);
  // Had the second rule run, NRCRT would now be 99.
  EXPECT_EQ(D->Lines.fieldByName("NRCRT").asInteger(), 15);  // the CANT rule did not run inside the NRCRT rule
  D->Lines.post();
  D->Master.NetCancel();
}

// With the copy mark set, a change in the lines is carried over to the same field of a second
// dataset. The kind given is 31, and the rule is found because 31 maps to 104.
TEST_F(FieldRules, ChangedFieldIsCopiedToTheDestinationUnderTheMappedKind) {
  Rule("DOCL", "CANT", 104, 1, "");
  pf::db::MemTable Dest;
  Dest.fieldDefs().add("CANT", pf::db::ftFloat);
  Dest.createDataSet();
  Dest.appendRecord({1.0});
  TKalvDBDataSource DS;
  DS.setDataSet(&D->Lines);
  DS.SetActiv_ToBeUPDATED(true, 31, &Dest, false, "DOCL");
  EXPECT_TRUE(DS.Activ_ToBeUPDATED);
  EXPECT_EQ(DS.TipDocDS, 104);
  EXPECT_EQ(D->Lines.TipDocTbl, 104);
  D->Master.NetEdit();
  D->Lines.edit();
  D->Lines.fieldByName("CANT").setAsFloat(7.5);
  // The destination is put into edit by the copy but not posted; that is left to its owner.
  EXPECT_EQ(Dest.state(), pf::db::dsEdit);
  EXPECT_DOUBLE_EQ(Dest.fieldByName("CANT").asFloat(), 7.5);
  D->Lines.post();
  D->Master.NetCancel();
}

}  // namespace

namespace {
// On Oracle the 2500 new rows go in a single batch, where PostgreSQL splits them by 1000. With the
// last argument true, the statement is wrapped in an autonomous block that commits apart from the
// session's own transaction.
TEST_F(DocFake, OracleWritesBackInOneBatchAndWrapsAutonomousStatements) {
  Start(false);
  TDocTables D(C.get());
  D.View.Code = 1;
  D.Master.open();
  D.Master.NetEdit();
  for (int i = 0; i < 2500; ++i) {
    D.Lines.append();
    D.Lines.fieldByName("NRCRT").setAsInteger(i + 10);
    D.Lines.post();
  }
  // The first row is one that came from the server, so changing it gives an UPDATE; the appended
  // rows give INSERTs.
  D.Lines.first();
  D.Lines.edit();
  D.Lines.fieldByName("CANT").setAsFloat(9);
  D.Lines.post();
  SqlTraces.clear();
  Fake->clearLog();
  ASSERT_TRUE(FastApplyUpdates(D.Lines, "TMP_DOCL", *C, true));
  Strings Batches;
  for (const auto& T : SqlTraces)
    if (T.find("FastApplyUpdates") == 0) Batches.push_back(T);
  ASSERT_EQ(Batches.size(), 2u);
  EXPECT_EQ(Batches[0],
            "FastApplyUpdates 2500 rows: DECLARE PRAGMA AUTONOMOUS_TRANSACTION;\rBEGIN\r  INSERT INTO KVZ.TMP_DOCL VALUES "
            "(:P0,:P1,:P2,:P3); \r  COMMIT;\rEND; ");
  // P0 to P3 carry the new values of the four columns, and P4 the key that finds the row.
  EXPECT_EQ(Batches[1],
            "FastApplyUpdates 1 rows: DECLARE PRAGMA AUTONOMOUS_TRANSACTION;\rBEGIN\r  UPDATE KVZ.TMP_DOCL SET   (  "
            "CODDOCL,CODDOC,NRCRT,CANT) = (SELECT :P0,:P1,:P2,:P3 FROM DUAL)\r  WHERE \rCODDOCL=:P4; \r COMMIT;\rEND; ");
  const Strings S = Fake->statements();
  // The driver logs one statement per row of values, so one traced batch of 2500 rows shows up as
  // 2500 entries.
  EXPECT_EQ(std::count_if(S.begin(), S.end(), [](const std::string& X) { return X.find("INSERT INTO KVZ.TMP_DOCL") != std::string::npos; }),
            2500);
  D.Master.NetCancel();
}
}  // namespace

namespace {
// Fixes the layout of the text dump that describes a document while it is being edited, since it
// is read line by line.
TEST_F(DocFake, DebugDumpOfAnInsertingDocument) {
  TempProgramFolder Dir;
  Start(false);
  TDocTables D(C.get());
  D.Master.NetAppend();
  D.Master.fieldByName("PARTENER").clear();
  pf::rtl::StringList L;
  D.Master.BuildDebugDump(false, "Inainte", &L);
  EXPECT_EQ(L[0], "<BEGIN DEBUG");
  EXPECT_EQ(L[1], "Moment: Inainte");
  EXPECT_EQ(L[2], "EditClass: ");
  EXPECT_EQ(L[3], "Modul: -  Tag: 0");
  EXPECT_EQ(L[4], "Master: DocMaster (KVZ.TMP_DOC)");
  EXPECT_EQ(L[5], "AnLuna lucru: -");
  EXPECT_NE(L[6].find("  CanPost: False"), std::string::npos);
  EXPECT_EQ(L[7], "<BEGIN TABLES");
  EXPECT_EQ(L[8], "<TABLE name=\"DocMaster\" tablename=\"KVZ.TMP_DOC\" class=\"TKalvDBMasterTable\" active=\"True\"");
  EXPECT_EQ(L[9], "<ROW IN EDIT state=\"dsEdit\"");
  // The document is being inserted, yet its header row is in dsEdit: NetAppend reads a prepared
  // row from the work table, and it is that row which is edited.
  EXPECT_EQ(L[10], "  CODDOC=1");
  EXPECT_EQ(L[11], "  PARTENER=<NULL>");
  EXPECT_EQ(L[12], "END ROW>");
  EXPECT_EQ(L[L.count() - 1], "END DEBUG>");
  // The closing lines are counted from the end, so the check does not depend on how many lines the
  // tables take up.
  EXPECT_EQ(L[L.count() - 3], "(stiva nu e deschisa - constantele citite nu sunt disponibile)");
  D.Lines.append();
  L.clear();
  D.Master.BuildDebugDump(true, "", &L);
  EXPECT_GE(L.indexOf("<ROW IN EDIT state=\"dsInsert\""), 0);
  D.Master.SaveDebugDump("BeforeOperation nopPost (inainte de salvare)", "BeforeOperation.txt");
  EXPECT_NE(Dir.read("Mesaje/BeforeOperation.txt").find("Moment: BeforeOperation nopPost"), std::string::npos);
  // The appended line was not posted, so it is cancelled before the document is.
  D.Lines.cancel();
  D.Master.NetCancel();
}
}  // namespace

namespace {
// The same Oracle error, ORA-00054, is worded in two ways. Wrapped in EKalvPostError it speaks of
// a save that met locked documents; on its own it speaks of a record that cannot be edited.
TEST(PostFailureWording, LockConflictWordedAsAPostOnlyWhenThePostRaisedIt) {
  TKalvGlobalException H;
  pf::db::EServerError Busy("ORA-00054: resource busy and acquire with NOWAIT specified");
  Busy.setNativeCode(54);
  // The flag is false for both calls, so the choice of wording must come from the type of the
  // exception.
  g_PostInProgress = false;
  EXPECT_EQ(H.BoxText(EKalvPostError(Busy)),
            "Aceasta salvare incearca sa actualizeze unele documente care acum sunt blocate pentru editare");
  EXPECT_FALSE(g_PostInProgress);
  EXPECT_EQ(H.BoxText(Busy), "Aceasta inregistrare este blocata si nu poate fi editata ");
}
}  // namespace

namespace {
// Sets up a host with designed checks that run at a post. The rows of ACTIONS hold the SQL of a
// check and its message, and a check whose SQL returns rows shows that message.
struct Actions : DocFake {
  std::unique_ptr<TDocTables> D;
  std::unique_ptr<TKalvDBSQLTable> A;
  pf::db::MemTable Structure, Types;
  Strings Shown;
  // What the message window returns: 1 lets a post go on after a warning.
  int ViewerAnswer = 1;
  void SetUp() override {
    DocFake::SetUp();
    Start(false);
    // Two checks belong to kind 1001: the first reads the lines locally and is shown as an error,
    // the second goes to the server and is shown as a warning. The third is for kind 1002 and must
    // not run for this document.
    Fake->answer("FROM ACTIONS",
                 Rows({{"TIPDOC", SqlType::Integer}, {"NR", SqlType::Integer}, {"KIND", SqlType::Integer},
                       {"STEP", SqlType::Integer}, {"ACTIONID", SqlType::Integer}, {"SQLTEXT", SqlType::String, 400},
                       {"MSG", SqlType::String, 200}},
                      {{"1001", "1", "1", "2", "5", "select CODDOCL, CANT from DOCL where CANT > 2", "Linia <CODDOCL> are <cant>"},
                       {"1001", "2", "2", "1", "6", "select 'x' as A from dual where <DOC.PARTENER> = 'Client'", "Avertizare <A>"},
                       {"1002", "3", "1", "2", "5", "select 1 from DOC", "alt tip"}}));
    Fake->answer("from dual", Rows({{"A", SqlType::String, 5}}, {{"x"}}));
    A = std::make_unique<TKalvDBSQLTable>();
    A->setConnection(C.get());
    A->setSql("SELECT * FROM ACTIONS");
    A->open();
    A->setIndexFieldNames("TIPDOC;KIND;STEP");
    Structure.fieldDefs().add("TABELA", pf::db::ftString, 30);
    // The structure table has no rows, so no mandatory field can stop the post before the actions
    // are reached.
    Structure.createDataSet();
    Types.fieldDefs().add("TIPDOC", pf::db::ftInteger);
    Types.createDataSet();
    Types.appendRecord({1001});
    g_CurrentConnection = C.get();
    // The hooks hand out plain pointers to members of this fixture, so TearDown has to clear them
    // before the fixture goes away.
    g_HostActionsTableHook = [this](int) { return A.get(); };
    g_HostStructureTableHook = [this](int) { return &Structure; };
    g_HostDocTypesTableHook = [this](int) { return &Types; };
    g_DataServices.ShowInfoVer = [this](const std::string& T, const std::string& L, const std::string&, int K, int) {
      Shown.push_back(L + "|" + std::to_string(K) + "|" + T);
      return ViewerAnswer;
    };
    D = std::make_unique<TDocTables>(C.get());
    D->View.Code = 1;
    D->Master.TipDocTbl = 1001;
    D->Master.OnValidatePost = [](TKalvDBMasterTable*, bool&) {};
    D->Master.open();
  }
  void TearDown() override {
    D.reset();
    g_HostActionsTableHook = nullptr;
    g_HostStructureTableHook = nullptr;
    g_HostDocTypesTableHook = nullptr;
    DocFake::TearDown();
  }
};

TEST_F(Actions, LocalErrorCheckStopsThePostWithItsMessages) {
  D->Master.NetEdit();
  Fake->clearLog();
  EXPECT_THROW(D->Master.NetPost(), pf::rtl::EAbort);
  // Of the quantities 2 and 3 just the second is above 2, so one line is reported: code 12 with 3.
  // The markers in the message are filled from the result row, in either case.
  EXPECT_EQ(Shown, (Strings{"Error!|0|\r\nLinia 12 are 3"}));
  EXPECT_EQ(D->Master.NetState(), dsNetEdit);
  for (const auto& S : Fake->statements()) EXPECT_EQ(S.find("SP_POSTRECORDS"), std::string::npos);
  D->Master.NetCancel();
}

TEST_F(Actions, ServerWarningBindsTheDocumentValuesAndGoesOnWhenAccepted) {
  D->Master.TipDocTbl = 1001;
  // only the server warning: the local error finds no line above 2
  D->Master.NetEdit();
  // The last line is the one with quantity 3. Setting it to 1 leaves no line above 2, so the local
  // check stays silent and the warning is tested alone.
  D->Lines.last();
  D->Lines.edit();
  D->Lines.fieldByName("CANT").setAsFloat(1);
  D->Lines.post();
  Fake->clearLog();
  D->Master.NetPost();
  EXPECT_EQ(Shown, (Strings{"Warning!|2|\r\nAvertizare x"}));
  const auto& Log = Fake->log();
  auto It = std::find_if(Log.begin(), Log.end(), [](const auto& S) { return S.sql.find("dual") != std::string::npos; });
  ASSERT_NE(It, Log.end());
  // For a statement sent to the server the marker becomes a bound parameter, not a quoted literal
  // as in the expansion of local text.
  EXPECT_EQ(It->sql, "select 'x' as A from dual where :KVZ_P0 = 'Client'");
  ASSERT_EQ(It->binds.size(), 1u);
  EXPECT_EQ(It->binds[0].value, "Client");
  EXPECT_EQ(D->Master.NetState(), dsNetBrowse);
  // a warning not accepted stops the post
  ViewerAnswer = 0;
  Shown.clear();
  D->Master.NetEdit();
  EXPECT_THROW(D->Master.NetPost(), pf::rtl::EAbort);
  EXPECT_EQ(Shown.size(), 1u);
  D->Master.NetCancel();
}

// Action 5 exists for kinds 1001 and 1002, and the document's own kind decides which is taken. The
// message comes back with its markers unfilled.
TEST_F(Actions, CursorOfAnActionAndTheDesignersCheck) {
  std::string Mesaj;
  // The caller owns the returned table, hence the unique_ptr.
  std::unique_ptr<pf::db::MemTable> R(D->Master.CursorFromDesignSQL(5, Mesaj));
  EXPECT_EQ(Mesaj, "Linia <CODDOCL> are <cant>");
  ASSERT_TRUE(R->active());
  EXPECT_EQ(R->recordCount(), 1);
  EXPECT_EQ(R->fieldByName("CODDOCL").asInteger(), 12);
  // An unknown action gives the message "?" and a table that is not open, rather than a null
  // pointer.
  std::unique_ptr<pf::db::MemTable> None(D->Master.CursorFromDesignSQL(77, Mesaj));
  EXPECT_EQ(Mesaj, "?");
  EXPECT_FALSE(None->active());

  A->first();
  EXPECT_TRUE(D->Master.TestSQLValidare(A.get()));
  EXPECT_EQ(Messages.back(), "Nu sunt erori...| SQL OK!");
  A->edit();
  // The designer's check turns down COALESCE in an action and suggests a comparison with NULL,
  // although the local engine itself can run it.
  A->fieldByName("SQLTEXT").setAsString("select coalesce(CANT, 0) from DOCL");
  A->post();
  EXPECT_FALSE(D->Master.TestSQLValidare(A.get()));
  EXPECT_EQ(Messages.back(), "|Foloseste comparatia cu NULL in loc de COALESCE...");
}
}  // namespace

namespace {
// Covers two settings of a table: fields the host adds when it opens, and a limit on cached
// changes that forces an early write to the work table.
TEST_F(DocFake, HostAddsFieldsAtOpenAndEarlyFlushByMaxCachedChanges) {
  Start(false);
  Fake->answer("SELECT \\* FROM KVZ.TMP_DOCL", Rows({{"CODDOCL", SqlType::Integer}, {"CODDOC", SqlType::Integer},
                                                     {"NRCRT", SqlType::Integer}, {"CANT", SqlType::Float}},
                                                    {{"11", "1", "1", "2"}}));
  TDocTables D(C.get());
  D.View.Code = 1;
  D.Lines.OnAddFields = [](TFieldDefList& L) {
    L.AddField("DENART", pf::db::ftString, 40, 0);
    L.AddField("VALOARE", pf::db::ftFloat, 0, 0);
    L.AddField("BIFAT", pf::db::ftBoolean, 0, 0);  // no field of this type
  };
  D.Lines.MaxCachedChanges = 2;
  D.Master.open();
  // Four columns come from the server and two from the host; the boolean one is left out without
  // an error.
  ASSERT_EQ(D.Lines.fieldCount(), 6);
  EXPECT_EQ(D.Lines.fields(4)->fieldName(), "DENART");
  EXPECT_EQ(D.Lines.fields(4)->fieldKind(), pf::db::fkInternalCalc);
  EXPECT_EQ(D.Lines.findField("BIFAT"), nullptr);
  D.Master.NetEdit();
  D.Lines.edit();
  D.Lines.fieldByName("DENART").setAsString("Surub");
  D.Lines.post();
  EXPECT_EQ(D.Lines.fieldByName("DENART").asString(), "Surub");
  // An edit of a field the server does not know still counts as a change of the row.
  EXPECT_EQ(D.Lines.changeCount(), 1);
  Fake->clearLog();
  D.Lines.append();
  // The edit was the first change and this row is the second, so the limit of 2 is reached and the
  // INSERT is sent at once, without a NetPost.
  D.Lines.post();  // the second change: written back at once
  Strings S = Calls();
  EXPECT_NE(std::find(S.begin(), S.end(), "INSERT INTO KVZ.TMP_DOCL"), S.end());
  D.Master.NetCancel();
}
}  // namespace
