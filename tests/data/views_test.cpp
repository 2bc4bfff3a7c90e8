// Data views on an in-memory SQLite database and the recording driver: the view factory and cache, filters and the
// fragment check, the rights check, the props' search-form factory with stub forms, the extra-columns file.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "data_support.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"

namespace {

// A search form as the views see it: records what they ask of it.
class TStubSearchForm : public pf::rtl::Component, public IKalvDBSearchForm {
public:
  // Made and Freed count for both stub classes, because TStubSFormExt inherits this constructor
  // and the destructor. Comparing them at the end of a test shows whether a form outlived its
  // view.
  explicit TStubSearchForm(pf::rtl::Component* Owner = nullptr) : pf::rtl::Component(Owner) { ++Made; }
  ~TStubSearchForm() override { ++Freed; }
  std::string className() const override { return "TStubSearchForm"; }
  void SetViewProps(TKalvDBDataViewProps* P) override { Props = P; }
  // Before SetViewProps has run there are no props, so the stub answers with a null definition.
  TKalvDBDataViewInfo* _Info() override { return Props ? Props->Info() : nullptr; }
  void EnableButtons() override {}
  void AddCustomizers() override {}
  // The fixed text becomes the start of a recent-records line, which
  // RecentRecordListsKeepElevenLines compares byte for byte.
  std::string GetTextFromGrid() override { return "row text"; }
  // The size is recorded before Fail is looked at, so a show that throws still leaves its size
  // behind. The 1 returned here is what the tests expect back from ShowSearch.
  int ShowForm(pf::rtl::Component*, int W, int H) override {
    ShownWidth = W;
    ShownHeight = H;
    if (Fail) throw pf::rtl::Exception("form failed");
    return 1;
  }
  pf::rtl::Component* GetEditForm() override { return nullptr; }
  void ReloadMulti() override {}
  void HideTitle() override { TitleHidden = true; }

  TKalvDBDataViewProps* Props = nullptr;
  int ShownWidth = 0, ShownHeight = 0;
  bool TitleHidden = false;
  // Static because CreateSearch makes the form through the registry, so a test has no instance to
  // set beforehand. It outlives the test, hence the reset in SetUp.
  static inline bool Fail = false;
  static inline int Made = 0, Freed = 0;
};

// Differs from its base in class name and in being a detailed form, so a test can tell from
// className which registered name the props asked for.
class TStubSFormExt : public TStubSearchForm {
public:
  using TStubSearchForm::TStubSearchForm;
  std::string className() const override { return "TStubSFormExt"; }
  bool IsDetailedForm() const override { return true; }
};

// The fixture gives a test its own connection and rows, and replaces the form services with hooks
// that write into its maps. The hooks hold a pointer to the fixture, so they must not outlive it.
struct Views : DataTest {
  std::unique_ptr<TKalvSQLConnection> Conn;
  // Keyed by the form's address, and entries stay when a form is freed. Look up live forms only,
  // since a later form may get the same address.
  std::map<pf::rtl::Component*, std::string> Captions;
  std::map<pf::rtl::Component*, int> Help;
  // Names handed out stay taken until the test ends, even if the form that bore one is gone.
  std::set<std::string> Names;

  void SetUp() override {
    DataTest::SetUp();
    // SetUp runs before each test, but a static local is initialised once per process, so the
    // classes are registered a single time.
    static const bool Registered = [] {
      // The registry finds a class by the name given here, while className still answers with the
      // stub's own name. That is how the tests see that a stub was made under the product's form
      // name.
      pf::rtl::registerClass<TStubSearchForm, pf::rtl::Component>("TKalvSForm");
      pf::rtl::registerClass<TStubSFormExt, pf::rtl::Component>("TKalvSFormExt");
      // The same stub under a third name, which a definition reaches with SearchFormName set to
      // "MyOwnSearch", without the leading T.
      pf::rtl::registerClass<TStubSearchForm, pf::rtl::Component>("TMyOwnSearch");
      return true;
    }();
    (void)Registered;
    // The counters are static and would otherwise carry over from the test before.
    TStubSearchForm::Made = TStubSearchForm::Freed = 0;
    TStubSearchForm::Fail = false;
    // Clearing the whole structure first also drops hooks that are not set below, such as the
    // RightsBypass one test installs.
    g_ViewFormServices = {};
    // The form is created without an owner, so nothing but the view's props is there to free it.
    g_ViewFormServices.CreateForm = [](const std::string& Name) { return pf::rtl::createByName(Name, nullptr); };
    g_ViewFormServices.SetCaption = [this](pf::rtl::Component* F, const std::string& C) { Captions[F] = C; };
    // operator[] inserts 0 for a form not seen yet, so a new form reports help context 0.
    g_ViewFormServices.HelpContext = [this](pf::rtl::Component* F) { return Help[F]; };
    g_ViewFormServices.SetHelpContext = [this](pf::rtl::Component* F, int H) { Help[F] = H; };
    // Returns the base name if it is free, else the first free one with a number: with "V_ModT_vT"
    // taken the answer is "V_ModT_vT_1". The name is stored before it is returned, so the next
    // call skips it.
    g_ViewFormServices.UniqueGlobalComponentName = [this](const std::string& Base) {
      std::string N = Base;
      for (int i = 1; Names.count(N); ++i) N = Base + "_" + std::to_string(i);
      Names.insert(N);
      return N;
    };
    Conn = std::make_unique<TKalvSQLConnection>();
    Conn->setDriverName("SQLite");
    Conn->open();
    Conn->executeDirect("CREATE TABLE T (COD INTEGER, DEN TEXT, VAL INTEGER)");
    // COD runs from 1 to 3 and VAL is ten times COD. The row counts expected in the tests rest on
    // this: "VAL >= 20" leaves two rows, "COD < 3" leaves two.
    Conn->executeDirect("INSERT INTO T VALUES (1, 'unu', 10), (2, 'doi', 20), (3, 'trei', 30)");
  }
  // The hooks capture this fixture, so they are removed before it is destroyed. The flags are
  // process-wide and go back to what the other tests expect.
  void TearDown() override {
    g_ViewFormServices = {};
    g_AccessAllowed = true;
    g_ViewSafeMode = false;
    DataTest::TearDown();
  }
  // Reads the table through the connection and not through a view, so it shows what is really
  // stored whatever a view has cached or filtered.
  std::int64_t Count(const std::string& Sql) { return Conn->execScalar(Sql).asInt64(); }

  // The caller owns the definition, which is given a plain pointer to the fixture's connection. A
  // test that needs another server replaces it afterwards with SetSQLConnection.
  std::unique_ptr<TKalvDBDataViewInfo> Definition(TKalvDBViewMode Mode, const std::string& Sql) {
    auto D = std::make_unique<TKalvDBDataViewInfo>();
    D->setName("vT");
    D->ViewMode = Mode;
    D->SetSQLConnection(Conn.get());
    D->SQL().setText(Sql);
    D->PermissionName = "VIEW_T";
    return D;
  }
};

// The rewrite is stored in the definition's own SQL, so a second GetView starts from the finished
// select. Without a check it would turn into "SELECT * FROM SELECT * FROM T".
TEST_F(Views, TableModeIsRewrittenOnceAndLowerCaseSelectsStay) {
  auto D = Definition(vmTable, "T");
  std::unique_ptr<pf::db::DataSet> A(D->GetView(1));
  EXPECT_EQ(pf::rtl::trim(D->SQL().text()), "SELECT * FROM T");
  EXPECT_EQ(A->recordCount(), 3);
  std::unique_ptr<pf::db::DataSet> B(D->GetView(1));
  EXPECT_EQ(pf::rtl::trim(D->SQL().text()), "SELECT * FROM T");
  EXPECT_NE(A.get(), B.get());  // not detailed: a new dataset per request
  auto L = Definition(vmQuery, "select cod from t");
  // Switching to table mode over a text that is already a select, in lower case, shows that the
  // check for an existing select ignores case.
  L->ViewMode = vmTable;
  std::unique_ptr<pf::db::DataSet> C(L->GetView(1));
  EXPECT_EQ(pf::rtl::trim(L->SQL().text()), "select cod from t");
  // The number passed to GetView ends up as the tag of the dataset.
  EXPECT_EQ(C->tag(), 1);
}

TEST_F(Views, EachModeBuildsItsClassAndUnknownBuildsNothing) {
  struct Case {
    TKalvDBViewMode Mode;
    bool Filtered;
    const char* Class;
  };
  // The class depends on the mode and, for vmQuery, on whether SQL filtering is on: the same mode
  // gives the filtered class in the last row.
  for (const Case& c : {Case{vmSQL, false, "TKalvDBDataView"}, Case{vmSQLTable, false, "TKalvDBDataView"},
                        Case{vmTable, false, "TKalvDBDirectDataView"}, Case{vmQuery, false, "TKalvDBDirectDataView"},
                        Case{vmQuery, true, "TKalvDBFilteredDirectDataView"}}) {
    auto D = Definition(c.Mode, c.Mode == vmSQLTable ? "" : "SELECT * FROM T<where_filter>");
    // The vmSQL case runs a text without the filter placeholder.
    if (c.Mode == vmSQL) D->SQL().setText("SELECT * FROM T");
    // This view has no SQL text, so it is asked for closed; opening it would have nothing to run.
    if (c.Mode == vmSQLTable) D->GetViewClosed = true;
    D->SetSQLFiltered(c.Filtered);
    std::unique_ptr<pf::db::DataSet> V(D->GetView(5));
    ASSERT_TRUE(V) << c.Class;
    EXPECT_EQ(V->className(), c.Class);
    TKalvDBDataViewProps* P = GetDataViewProps(V.get());
    ASSERT_TRUE(P);
    EXPECT_EQ(P->Info(), D.get());
    EXPECT_EQ(P->View(), V.get());
    // The closed view has no rows to count.
    if (c.Mode == vmSQLTable) continue;
    // The filtered view has no filter yet and so shows 0 rows, where the others show all 3.
    EXPECT_EQ(V->recordCount(), c.Filtered ? 0 : 3) << c.Class;
  }
  auto U = Definition(vmUnknown, "T");
  // A detailed definition caches what it builds, so the empty cache below shows that a null result
  // is not stored.
  U->Detailed = true;
  EXPECT_EQ(U->GetView(1), nullptr);
  EXPECT_TRUE(U->CachedViews().empty());
  // A null dataset, or one that is not a data view, gives null props instead of an error.
  EXPECT_EQ(GetDataViewProps(nullptr), nullptr);
  TKalvDBSQLTable Plain;
  EXPECT_EQ(GetDataViewProps(&Plain), nullptr);
}

// A detailed definition owns its views, which is why plain pointers are used here; holding one in
// a unique_ptr would free it while it is still cached.
TEST_F(Views, DetailedDefinitionsKeepOneViewPerIdent) {
  auto D = Definition(vmQuery, "SELECT * FROM T");
  D->Detailed = true;
  pf::db::DataSet* A = D->GetView(7);
  EXPECT_EQ(D->GetView(7), A);
  pf::db::DataSet* B = D->GetView(8);
  EXPECT_NE(A, B);
  EXPECT_EQ(D->FindView(8), B);
  EXPECT_EQ(D->CachedViews().size(), 2u);
  delete A;  // a view that dies leaves the cache
  EXPECT_EQ(D->FindView(7), nullptr);
  // View 7 has already left the cache, so releasing 8 empties it.
  D->ReleaseView(8);
  EXPECT_TRUE(D->CachedViews().empty());
  D->GetView(9);
  D.reset();  // frees what is still cached
}

TEST_F(Views, NewFilteredViewIsEmptyUntilAFilterIsSet) {
  auto D = Definition(vmQuery, "SELECT * FROM T<where_filter> ORDER BY COD");
  D->SetSQLFiltered(true);
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  ASSERT_TRUE(F);
  EXPECT_EQ(F->recordCount(), 0);
  // With no filter set, the placeholder becomes a condition that is false for all rows. The query
  // still runs and gives the columns, but no record.
  EXPECT_NE(F->sqlText().find(" WHERE 1=0"), std::string::npos);
  TKalvDBDataViewProps* P = F->Props();
  // Setting the text reopens the view: VAL 20 and 30 pass, and the cursor stands on the first of
  // them, COD 2.
  P->SetSQLFilterText("VAL >= 20");
  EXPECT_EQ(F->recordCount(), 2);
  EXPECT_EQ(F->fieldByName("COD").asInteger(), 2);
  EXPECT_TRUE(F->singleStatement());
  // With the Enter key the view moves to the record with this code and reports whether it was
  // found.
  EXPECT_TRUE(P->SetToPos(kKeyEnter, 3));
  EXPECT_EQ(F->fieldByName("COD").asInteger(), 3);
  // With another key the call returns false and leaves the cursor alone, although COD 2 is in the
  // view.
  EXPECT_FALSE(P->SetToPos(U'x', 2));
  EXPECT_EQ(F->fieldByName("COD").asInteger(), 3);
  EXPECT_FALSE(P->SetToPos(kKeyEnter, 1));  // not in the view: first record
  EXPECT_EQ(F->fieldByName("COD").asInteger(), 2);
  // CrtRecCod agrees with the record that the failed search above fell back to.
  EXPECT_EQ(P->CrtRecCod(), 2);
}

TEST_F(Views, ParametersOfADirectViewAreBoundByTheModuleOnEveryOpen) {
  auto D = Definition(vmQuery, "SELECT * FROM T WHERE VAL > :MINVAL");
  int Binds = 0;
  // The handler runs while GetView opens the dataset, so it must be set first. The bound 15 lets
  // VAL 20 and 30 through.
  D->OnBindParams = [&](pf::rtl::Component* Sender, pf::db::Params& P) {
    EXPECT_NE(Sender, nullptr);
    P.paramByName("MINVAL").setValue(pf::rtl::Value(15));
    ++Binds;
  };
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  EXPECT_EQ(Binds, 1);
  EXPECT_EQ(V->recordCount(), 2);
}

TEST_F(Views, HostileFiltersAreRefusedAndChangeNothing) {
  auto D = Definition(vmQuery, "SELECT * FROM T<where_filter>");
  D->SetSQLFiltered(true);
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  TKalvDBDataViewProps* P = F->Props();
  // An accepted filter goes in first, so that the loop can check it is still in force after each
  // refusal.
  P->SetSQLFilterText("COD = 1");
  ASSERT_EQ(F->recordCount(), 1);
  // The texts try, in turn, a second statement, a line comment, a closing bracket followed by a
  // union, a string left open and a block comment.
  for (const char* Hostile : {"1=1; drop table T", "1=1 -- x", "1=1) union select 9, 'x', 9 where (1=1",
                              "DEN = 'unu", "1=1 /* x */"}) {
    // A refusal must come before any state changes: the props' text, the dataset's filter and the
    // open rows all have to stay with "COD = 1".
    EXPECT_THROW(P->SetSQLFilterText(Hostile), EKalvUnsafeSqlFragment) << Hostile;
    EXPECT_EQ(P->SQLFilterText(), "COD = 1");
    EXPECT_EQ(F->SimpleSQLFilter(), "COD = 1");
    EXPECT_TRUE(F->active());
    EXPECT_EQ(F->recordCount(), 1) << Hostile;
  }
  // The dataset's own setter makes the same check, so going round the props does not avoid it.
  EXPECT_THROW(F->SetSimpleSQLFilter("1=1; delete from T"), EKalvUnsafeSqlFragment);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM T"), 3);
  // a filter the server refuses leaves the rows of the filter before it
  EXPECT_ANY_THROW(P->SetSQLFilterText("NO_SUCH_COLUMN = 1"));
  // This text passes the fragment check and fails at the server, so here the old filter has to be
  // put back, not merely kept.
  EXPECT_EQ(F->SimpleSQLFilter(), "COD = 1");
  EXPECT_EQ(F->recordCount(), 1);
}

// On Oracle a filter that calls a routine acting outside its read-only transaction, a package, type or routine
// another schema than the product's holds (unless it is known to act within the read), or one of the schema's
// routines that commit on their own, is refused naming it, and nothing of it is sent; the server resolves the names
// (here a small catalog: packages of SYS, synonyms public and private, another owner's package, the product's own).
// Any other filter reads as before.
TEST_F(Views, OracleFiltersCallingRoutinesThatActOutsideAreRefusedBeforeTheyAreSent) {
  g_PostgreSQL = false;
  pf::db::FakeDriver* Fake = nullptr;
  auto C = MakeConnection(Fake, "KVZ");
  // The answer to the query for routines that commit on their own: LOG_PKG is the one such package
  // of the schema.
  Fake->answer("FROM all_source", Rows({{"NAME", pf::db::SqlType::String, 30}}, {{"LOG_PKG"}}));
  const auto Column = [](const char* Name) { return pf::db::ColumnInfo{Name, pf::db::SqlType::String, 128}; };
  // An empty cell stands for a column without a value, such as the link of a synonym that points
  // inside this database.
  const pf::db::Cell None;
  // The driver returns this whole set whichever names are asked for, so the code under test has to
  // match the rows by name. The SCHEMA row tells which schema the session works in; without it a
  // text is refused, as checked near the end.
  const pf::db::ResultSet Catalog =
      Rows({Column("KIND"), Column("OWNER"), Column("NAME"), Column("TYPE"), Column("TARGET_OWNER"),
            Column("TARGET_NAME"), Column("DB_LINK")},
           {{"SCHEMA", "KVZ", None, None, None, None, None},
            {"OBJECT", "SYS", "DBMS_XSLPROCESSOR", "PACKAGE", "SYS", "DBMS_XSLPROCESSOR", None},
            {"SYNONYM", "PUBLIC", "DBMS_XSLPROCESSOR", "PACKAGE", "SYS", "DBMS_XSLPROCESSOR", None},
            {"OBJECT", "SYS", "DBMS_AW", "PACKAGE", "SYS", "DBMS_AW", None},
            {"SYNONYM", "PUBLIC", "DBMS_AW", "PACKAGE", "SYS", "DBMS_AW", None},
            {"SYNONYM", "KVZ", "AW", "PACKAGE", "SYS", "DBMS_AW", None},
            {"SYNONYM", "PUBLIC", "APEX_WEB_SERVICE", "PACKAGE", "APEX_230100", "APEX_WEB_SERVICE", None},
            {"OBJECT", "SYS", "DBMS_LOB", "PACKAGE", "SYS", "DBMS_LOB", None},
            {"SYNONYM", "PUBLIC", "DBMS_LOB", "PACKAGE", "SYS", "DBMS_LOB", None},
            {"OBJECT", "SYS", "ODCIVARCHAR2LIST", "TYPE", "SYS", "ODCIVARCHAR2LIST", None},
            {"OBJECT", "SCOTT", "SALARY_OF", "FUNCTION", "SCOTT", "SALARY_OF", None},
            {"SYNONYM", "PUBLIC", "SALARY_OF", "FUNCTION", "SCOTT", "SALARY_OF", None},
            {"SYNONYM", "PUBLIC", "FAR_T", "TABLE", "SCOTT", "T", "FAR.EXAMPLE"},
            {"SYNONYM", "PUBLIC", "HIDDEN_PKG", None, "OTHER", "HIDDEN_PKG", None},
            {"OBJECT", "KVZ", "KVZ_PKG", "PACKAGE", "KVZ", "KVZ_PKG", None},
            {"OBJECT", "KVZ", "T", "TABLE", "KVZ", "T", None},
            // chains of synonyms: the server names each one's target, and is asked for the next hop
            {"SYNONYM", "KVZ", "XAW", "SYNONYM", "KVZ", "YAW", None},
            {"SYNONYM", "KVZ", "LOOP_A", "SYNONYM", "KVZ", "LOOP_B", None},
            {"SYNONYM", "KVZ", "BROKEN", "SYNONYM", "KVZ", "GONE", None},
            {"SYNONYM", "KVZ", "MY_PKG", "SYNONYM", "KVZ", "MY_PKG2", None}});
  Fake->answer("FROM all_synonyms", Catalog);
  // Registers the answer for one further synonym of KVZ. That statement also contains "FROM
  // all_synonyms", so these more specific answers have to win over the general one registered
  // before them.
  const auto Hop = [&](const char* Name, std::vector<std::vector<pf::db::Cell>> Synonyms) {
    Fake->answer(std::string("s\\.owner = 'KVZ' AND s\\.synonym_name = '") + Name + "'",
                 Rows({Column("KIND"), Column("OWNER"), Column("NAME"), Column("TYPE"), Column("TARGET_OWNER"),
                       Column("TARGET_NAME"), Column("DB_LINK")},
                      std::move(Synonyms)));
  };
  Hop("YAW", {{"SYNONYM", "KVZ", "YAW", "PACKAGE", "SYS", "DBMS_AW", None}});
  // LOOP_B points back to LOOP_A, so following the chain ends only if names already visited are
  // remembered.
  Hop("LOOP_B", {{"SYNONYM", "KVZ", "LOOP_B", "SYNONYM", "KVZ", "LOOP_A", None}});
  // No row comes back for GONE, so the chain from BROKEN stops at a name that stands for nothing
  // the session can see.
  Hop("GONE", {});
  // This chain ends at the product's own KVZ_PKG, which is why a filter that calls MY_PKG is
  // accepted further down.
  Hop("MY_PKG2", {{"SYNONYM", "KVZ", "MY_PKG2", "PACKAGE", "KVZ", "KVZ_PKG", None}});
  // Matches the view's read with or without the schema prefix, since the text below writes it as
  // the owner placeholder.
  Fake->answer("FROM (KVZ\\.)?T( |$)", Rows({{"COD", pf::db::SqlType::Integer}}, {{"1"}}));
  auto D = Definition(vmQuery, "SELECT * FROM <owner>.T<where_filter>");
  // Replaces the SQLite connection set by Definition with the recording one, so that what is sent
  // can be inspected.
  D->SetSQLConnection(C.get());
  D->SetSQLFiltered(true);
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  TKalvDBDataViewProps* P = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get())->Props();
  // Named is a part of the refusal's message that must appear, so a filter refused for another
  // reason fails the test.
  const struct {
    const char* Filter;
    const char* Named;
    const char* HopAsked = nullptr;  // the synonym the server is asked for after the names' resolution
  } Cases[] = {
      {"DBMS_LOCK.REQUEST(1) = 0", "DBMS_LOCK"},
      {"sys.\"UTL_FILE\".fopen('D', 'f', 'w') is not null", "UTL_FILE"},
      {"dbms_xmlgen.getxml('select 1 from dual') is not null", "DBMS_XMLGEN"},
      {"log_pkg.write('x') = 1", "LOG_PKG"},
      // whole families of packages and types that reach outside the database
      {"DBMS_LDAP.INIT('h', 389) IS NOT NULL", "DBMS_LDAP"},
      {"SYS.URIFACTORY.GETURI('http://h/').GETCLOB() IS NOT NULL", "URIFACTORY"},
      {"XDBURITYPE('/public/x').GETCLOB() IS NOT NULL", "XDBURITYPE"},
      {"DBMS_JAVA.RUNJAVA('x') IS NOT NULL", "DBMS_JAVA"},
      {"DBMS_AQADM.QUEUE_SUBSCRIBERS('Q') IS NOT NULL", "DBMS_AQADM"},
      {"utl_inaddr.get_host_address('h') IS NOT NULL", "UTL_INADDR"},
      // packages of other schemas, as the server resolves them: through a public or private synonym or by owner
      {"DBMS_XSLPROCESSOR.READ2CLOB('DATA_PUMP_DIR','x.log') IS NOT NULL", "SYS.DBMS_XSLPROCESSOR"},
      {"DBMS_AW.EVAL_TEXT('x') IS NOT NULL", "SYS.DBMS_AW"},
      {"sys.dbms_aw.eval_text('x') IS NOT NULL", "SYS.DBMS_AW"},
      {"AW.EVAL_TEXT('x') IS NOT NULL", "SYS.DBMS_AW"},
      {"APEX_WEB_SERVICE.MAKE_REST_REQUEST('http://h/','GET') IS NOT NULL", "APEX_230100.APEX_WEB_SERVICE"},
      {"DBMS_LOB.FILEEXISTS(COD) = 1", "SYS.DBMS_LOB.FILEEXISTS"},
      // another schema's standalone function, called with or without arguments
      {"SALARY_OF(COD) > 0", "SCOTT.SALARY_OF"},
      {"SALARY_OF > 0", "SCOTT.SALARY_OF"},
      {"SCOTT.SALARY_OF > 0", "SCOTT.SALARY_OF"},
      // a synonym the session cannot resolve, and other databases
      {"HIDDEN_PKG.RUN('x') = 1", "OTHER.HIDDEN_PKG"},
      // a synonym of the product's schema standing for another synonym: every hop is followed to what it stands for
      {"XAW.EVAL_TEXT('x') IS NOT NULL", "SYS.DBMS_AW.EVAL_TEXT (through the synonyms KVZ.XAW, KVZ.YAW)", "YAW"},
      {"LOOP_A.RUN('x') = 1", "a chain of synonyms that loops back to KVZ.LOOP_A", "LOOP_B"},
      {"BROKEN.RUN('x') = 1", "a chain of synonyms that stands at KVZ.GONE for what the session cannot resolve",
       "GONE"},
      {"COD IN (SELECT COD FROM FAR_T)", "another database"},
      {"COD IN (SELECT COD FROM T@FAR)", "database link"},
  };
  for (const auto& K : Cases) {
    SCOPED_TRACE(K.Filter);
    // The log is emptied so that the checks below see just the statements this filter caused.
    Fake->clearLog();
    try {
      // A try block is used instead of EXPECT_THROW because the message has to be read as well as
      // the type.
      P->SetSQLFilterText(K.Filter);
      ADD_FAILURE() << "taken";
    } catch (const EKalvUserSqlRefused& E) {
      EXPECT_NE(std::string(E.what()).find(K.Named), std::string::npos) << E.what();
    }
    // Queries that look up names may be sent, but no statement may carry the filter's text itself.
    for (const std::string& S : Fake->statements()) EXPECT_EQ(S.find(K.Filter), std::string::npos) << S;
    if (!K.HopAsked) continue;
    const Strings Asked = Fake->statements();
    // The lines below read the first two entries, so the test stops here if there are fewer.
    ASSERT_GE(Asked.size(), 2u) << ::testing::PrintToString(Asked);
    EXPECT_NE(Asked[0].find("FROM all_synonyms"), std::string::npos) << Asked[0];
    // One hop asks for a single synonym by owner and name. The left join keeps the row when the
    // target is not visible, with an empty object type, so an unresolved target can be told from a
    // missing synonym.
    EXPECT_EQ(Asked[1], "SELECT 'SYNONYM', s.owner, s.synonym_name, t.object_type, s.table_owner, s.table_name, "
                        "s.db_link FROM all_synonyms s LEFT JOIN all_objects t ON t.owner = s.table_owner AND "
                        "t.object_name = s.table_name AND t.object_type IN ('PACKAGE', 'TYPE', 'FUNCTION', "
                        "'PROCEDURE', 'OPERATOR', 'INDEXTYPE', 'LIBRARY', 'JAVA CLASS', 'JAVA SOURCE', "
                        "'JAVA RESOURCE', 'TABLE', 'VIEW', 'MATERIALIZED VIEW', 'SEQUENCE', 'SYNONYM') "
                        "WHERE s.owner = 'KVZ' AND s.synonym_name = '" +
                            std::string(K.HopAsked) + "'");
  }
  // A design's text is read alike: the apostrophe inside a national q-quote, of any case,
  // hides no name after it.
  for (const char* Text : {"SELECT * FROM <owner>.T WHERE Nq'[a']' || UTL_HTTP.REQUEST('http://h/') || 'b' IS NOT NULL"
                           "<and_filter>",
                           "SELECT nQ'{x'}' || utl_http.request('http://h/') AS X FROM <owner>.T<where_filter>"}) {
    // Read with plain quoting, Nq'[a']' would end its string after the a, and the next string
    // would run from the last quote up to the one before http, swallowing UTL_HTTP. Read as a
    // q-quote, the literal closes at the bracket and quote, and the call is seen.
    SCOPED_TRACE(Text);
    auto Q = Definition(vmQuery, Text);
    Q->SetSQLConnection(C.get());
    Q->SetSQLFiltered(true);
    Fake->clearLog();
    try {
      // Both making the view and setting its filter are inside the try block, since the refusal
      // may come at either step.
      std::unique_ptr<pf::db::DataSet> W(Q->GetView(1));
      dynamic_cast<TKalvDBFilteredDirectDataView*>(W.get())->Props()->SetSQLFilterText("COD = 1");
      ADD_FAILURE() << "taken";
    } catch (const EKalvUserSqlRefused& E) {
      EXPECT_NE(std::string(E.what()).find("UTL_HTTP"), std::string::npos) << E.what();
    }
    // The statements are put in upper case first because the second text writes the package in
    // lower case.
    for (const std::string& S : Fake->statements())
      EXPECT_EQ(pf::rtl::upperCase(S).find("UTL_HTTP"), std::string::npos) << S;
  }
  // What the product's schema holds, a routine known to act within the read, built-in SQL functions and a column
  // whose name begins as a family's do pass.
  for (const char* Filter : {"KVZ_PKG.DEN_OF(COD) IS NOT NULL", "kvz.kvz_pkg.den_of(cod) IS NOT NULL",
                             "MY_PKG.DEN_OF(COD) IS NOT NULL",
                             "DBMS_LOB.GETLENGTH(DEN) > 0", "SYS.DBMS_LOB.SUBSTR(DEN, 1, 2) = 'A'",
                             "COD IN (SELECT COLUMN_VALUE FROM TABLE(SYS.ODCIVARCHAR2LIST('1', '2')))",
                             "NVL(COD, 0) = 1 AND SUBSTR(DEN, 1, 1) = 'A'", "UTL_X = 1", "T.UTL_X = 1"}) {
    SCOPED_TRACE(Filter);
    Fake->clearLog();
    // MY_PKG passes since its chain ends in KVZ, and GETLENGTH and SUBSTR pass although FILEEXISTS
    // of the same DBMS_LOB was refused. UTL_X is a column with no call or member after it, so its
    // prefix does not count.
    EXPECT_NO_THROW(P->SetSQLFilterText(Filter));
    // Not throwing is not enough: the filter must also be found in a statement that was sent,
    // which proves the view was really read with it.
    bool Read = false;
    for (const std::string& S : Fake->statements()) Read = Read || S.find(Filter) != std::string::npos;
    EXPECT_TRUE(Read) << ::testing::PrintToString(Fake->statements());
  }
  // A resolution the server fails, or one that does not say the session's schema, refuses the text.
  Fake->fail("FROM all_synonyms", 942, "ORA-00942: table or view does not exist", 1);
  // Calls to KVZ_PKG were accepted above, so the refusal here comes from the failed lookup alone:
  // without an answer the text counts as refused.
  EXPECT_THROW(P->SetSQLFilterText("KVZ_PKG.DEN_OF(COD) = 'B'"), EKalvUserSqlRefused);
  // Here the lookup succeeds but has no rows, so no SCHEMA row either, and the same package is
  // refused again.
  Fake->answer("FROM all_synonyms", Rows({Column("KIND"), Column("OWNER"), Column("NAME"), Column("TYPE"),
                                          Column("TARGET_OWNER"), Column("TARGET_NAME"), Column("DB_LINK")},
                                         {}),
               1);
  EXPECT_THROW(P->SetSQLFilterText("KVZ_PKG.DEN_OF(COD) = 'C'"), EKalvUserSqlRefused);
  Fake->clearLog();
  P->SetSQLFilterText("COD = 1");
  const Strings Sent = Fake->statements();
  // Gives the position of the first statement containing the part, or -1 when there is none.
  auto Index = [&](const char* Part) {
    for (std::size_t i = 0; i < Sent.size(); ++i)
      if (Sent[i].find(Part) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  // The order matters: names are resolved first, then the committing routines are read, and only
  // after that does the read-only transaction begin, with the filter inside it.
  EXPECT_EQ(Index("FROM all_synonyms"), 0) << ::testing::PrintToString(Sent);
  EXPECT_EQ(Index("FROM all_source"), 1) << ::testing::PrintToString(Sent);
  EXPECT_GT(Index("COD = 1"), Index("READ ONLY")) << ::testing::PrintToString(Sent);
  // Index gives -1 for a missing statement, which would satisfy the comparison above, so this line
  // makes sure the read-only statement was sent at all.
  EXPECT_GT(Index("READ ONLY"), 0) << ::testing::PrintToString(Sent);
  // A quoted name is asked for as written, whatever it holds.
  Fake->clearLog();
  try {
    // Braces in a quoted name must reach the lookup unchanged and not act as a placeholder in a
    // message or statement pattern. Whether the filter is then accepted does not matter here, so
    // the exception is ignored.
    P->SetSQLFilterText("\"A{}B\" = 1");
  } catch (const std::exception&) {
  }
  const Strings Asked = Fake->statements();
  ASSERT_FALSE(Asked.empty());
  // The name has to appear in both halves of the lookup, the one over objects and the one over
  // synonyms.
  EXPECT_NE(Asked[0].find("(o.object_name IN ('A{}B'"), std::string::npos) << Asked[0];
  EXPECT_NE(Asked[0].find("(s.synonym_name IN ('A{}B'"), std::string::npos) << Asked[0];
}

// Both ways of running a text are tried, direct and vmSQL. The DELETE would empty the table, so
// three remaining rows show that it did not run.
TEST_F(Views, AViewTextOfTwoStatementsRunsNeither) {
  auto D = Definition(vmQuery, "SELECT * FROM T; DELETE FROM T");
  EXPECT_ANY_THROW(std::unique_ptr<pf::db::DataSet>(D->GetView(1)));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM T"), 3);
  auto S = Definition(vmSQL, "SELECT * FROM T; DELETE FROM T");
  EXPECT_ANY_THROW(std::unique_ptr<pf::db::DataSet>(S->GetView(1)));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM T"), 3);
}

TEST_F(Views, FilterTextOfAClosedViewIsUsedAtTheNextOpen) {
  auto D = Definition(vmQuery, "SELECT * FROM T<where_filter>");
  D->SetSQLFiltered(true);
  D->GetViewClosed = true;
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  EXPECT_FALSE(F->active());
  // On a closed view the filter is stored without opening it; open then builds the SQL with it and
  // finds COD 1 and 2.
  F->SetSimpleSQLFilter("COD < 3");
  EXPECT_FALSE(F->active());
  F->open();
  EXPECT_EQ(F->recordCount(), 2);
  int Applied = 0;
  // The handler is attached after the first open, so it counts later changes alone.
  D->AfterFilterApplied = [&](pf::db::DataSet*) { ++Applied; };
  F->SetSQLFilteringEnabled(true);  // unchanged: no reopen
  EXPECT_EQ(Applied, 0);
  // On an open view a changed filter reopens it at once and reports it one time.
  F->SetSimpleSQLFilter("COD < 2");
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(F->recordCount(), 1);
}

TEST_F(Views, RefreshAtPKAppendsEditsAndWarnsWhenTheRowLeavesTheView) {
  auto D = Definition(vmQuery, "SELECT * FROM T<where_filter> ORDER BY COD");
  D->SetSQLFiltered(true);
  // The code passed to RefreshAtPK takes the place of the placeholder, so one row is read instead
  // of the whole view.
  D->SQLFilteredByPK().setText("SELECT * FROM T WHERE COD = <pk_code>");
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  F->Props()->SetSQLFilterText("COD <= 2");
  ASSERT_EQ(F->recordCount(), 2);

  // The change goes straight to the database, so the open view still holds the old text until it
  // is refreshed.
  Conn->executeDirect("UPDATE T SET DEN = 'DOI' WHERE COD = 2");
  // In edit state the row read by its key overwrites the one already in the view, so the count
  // stays at 2.
  F->RefreshAtPK(D->SQLFilteredByPK(), 2, dsNetEdit, false);
  EXPECT_EQ(F->recordCount(), 2);
  EXPECT_EQ(F->fieldByName("DEN").asString(), "DOI");
  EXPECT_TRUE(Messages.empty());
  // Afterwards the helper dataset is closed and emptied and the template's filter cleared, so
  // nothing of this call leaks into the next.
  EXPECT_FALSE(F->PKDataset().active());
  EXPECT_TRUE(F->PKDataset().sql().isEmpty());
  EXPECT_EQ(D->SQLFilteredByPK().SimpleFilter(), "");

  // The row is added although COD 3 does not pass the view's filter "COD <= 2", because the user
  // has just inserted it.
  F->RefreshAtPK(D->SQLFilteredByPK(), 3, dsNetInsert, false);  // inserting master: appended
  EXPECT_EQ(F->recordCount(), 3);
  F->RefreshAtPK(D->SQLFilteredByPK(), 2, dsNetInsert, false);  // appended even when already there
  EXPECT_EQ(F->recordCount(), 4);

  const int Before = F->recordCount();
  F->RefreshAtPK(D->SQLFilteredByPK(), 99, dsNetEdit, false);  // no such row: nothing, no message
  EXPECT_EQ(F->recordCount(), Before);
  EXPECT_TRUE(Messages.empty());

  // a client filter hides the saved row: the user is told it left the view
  F->setFilter("VAL < 15");
  F->setFiltered(true);
  // Row 1 passes the client filter with VAL 10. Once the refresh brings in 50 it no longer does,
  // and the message follows.
  Conn->executeDirect("UPDATE T SET VAL = 50 WHERE COD = 1");
  F->RefreshAtPK(D->SQLFilteredByPK(), 1, dsNetEdit, false);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("Inregistrarea curenta nu se mai afla in view"), std::string::npos);
}

TEST_F(Views, RightsNarrowTheEditModeForGood) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Server = MakeConnection(Fake, "SRC");
  g_CurrentConnection = Server.get();
  using pf::db::SqlType;
  // The access value is a set of bits. The lowest is access itself: 62 is 63 without it and is
  // refused, while 1 has nothing else and leaves an empty edit mode. The 11 is 8 + 2 + 1, which
  // gives view and edit.
  Fake->answer("grupfunctie", Rows({{"codexternfunctie", SqlType::String}, {"acces", SqlType::Integer},
                                    {"prot", SqlType::Integer}, {"denfunctie", SqlType::String}},
                                   {{"ONLYACCESS", "1", "0", "a"}, {"VIEWEDIT", "11", "0", "b"},
                                    {"ALL", "63", "0", "c"}, {"NOACCESS", "62", "0", "d"}}));
  g_UserCode = 12;
  const TKalvDBEditMode All = EditBit(eoAdd) | EditBit(eoAddChild) | EditBit(eoView) | EditBit(eoEdit) |
                              EditBit(eoDelete);
  struct Case {
    const char* Code;
    bool Granted;
    TKalvDBEditMode Mode;
    bool FiltruVid;
  };
  for (const Case& c : {Case{"ONLYACCESS", true, 0, false}, Case{"VIEWEDIT", true, EditBit(eoView) | EditBit(eoEdit), false},
                        Case{"ALL", true, All, true}, Case{"NOACCESS", false, All, false}}) {
    TKalvDBDataViewInfo D;
    D.PermissionName = c.Code;
    D.EditMode = All;
    EXPECT_EQ(D.InitDrepturi(), c.Granted) << c.Code;
    // A refused check leaves EditMode as it was, here with all five bits, so callers have to go by
    // the returned value and not by the mode.
    EXPECT_EQ(D.EditMode, c.Mode) << c.Code;
    EXPECT_EQ(D.FiltruVid, c.FiltruVid) << c.Code;
  }
  TKalvDBDataViewInfo Narrowed;
  Narrowed.PermissionName = "VIEWEDIT";
  Narrowed.EditMode = All;
  Narrowed.InitDrepturi();
  Narrowed.PermissionName = "ALL";
  // The second check grants everything, but the rights are combined with the mode already narrowed
  // to view and edit, so the other bits do not return.
  Narrowed.InitDrepturi();
  EXPECT_EQ(Narrowed.EditMode, EditBit(eoView) | EditBit(eoEdit));  // never widened again

  // With this flag off even the permission holding all the rights is refused.
  g_AccessAllowed = false;
  TKalvDBDataViewInfo Denied;
  Denied.PermissionName = "ALL";
  EXPECT_FALSE(Denied.InitDrepturi());
  g_AccessAllowed = true;

  // A definition without a permission name is refused and the user gets one message.
  TKalvDBDataViewInfo NoCode;
  Messages.clear();
  EXPECT_FALSE(NoCode.InitDrepturi());
  EXPECT_EQ(Messages.size(), 1u);

  // The bypass grants access without a permission name, turns FiltruVid on and leaves EditMode
  // untouched.
  g_ViewFormServices.RightsBypass = [] { return true; };
  TKalvDBDataViewInfo Bypass;
  Bypass.EditMode = All;
  EXPECT_TRUE(Bypass.InitDrepturi());
  EXPECT_TRUE(Bypass.FiltruVid);
  EXPECT_EQ(Bypass.EditMode, All);
  g_UserCode = 0;
  // The global points at a connection local to this test, so it is cleared before that connection
  // is destroyed.
  g_CurrentConnection = nullptr;
}

TEST_F(Views, SearchFormsAreMadeOnceNamedAndShown) {
  auto Module = std::make_unique<TKalvDBModule>(nullptr, Conn.get());
  Module->setName("ModT");
  // The module is passed as the owner, so the definition is not held in a smart pointer here.
  auto* D = new TKalvDBDataViewInfo(Module.get());
  D->setName("vT");
  D->ViewMode = vmQuery;
  D->SQL().setText("SELECT * FROM T");
  D->SetCaption("Tabela T");
  D->PermissionName = "VIEW_T";
  D->Width = 500;
  D->Height = 300;
  D->NoTitle = true;
  int Hints = 0;
  D->OnGetHints = [&](pf::rtl::Component*) { ++Hints; };
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  TKalvDBDataViewProps* P = GetDataViewProps(V.get());
  P->CreateSearch();
  // The second call finds the form already made, yet asks for the hints again: one form, two hint
  // requests.
  P->CreateSearch();
  EXPECT_EQ(TStubSearchForm::Made, 1);
  EXPECT_EQ(Hints, 2);
  EXPECT_TRUE(P->MessageDenied_DONE);
  auto* F = dynamic_cast<TStubSearchForm*>(P->SearchForm());
  ASSERT_TRUE(F);
  // The form's name is built from the names of the module and the definition, which is why both
  // are set above.
  EXPECT_EQ(F->name(), "V_ModT_vT");
  EXPECT_TRUE(F->TitleHidden);
  EXPECT_EQ(F->Props, P);
  EXPECT_EQ(Captions[F], "Tabela T");

  // a second view of the same definition gets the next free name
  std::unique_ptr<pf::db::DataSet> V2(D->GetView(2));
  GetDataViewProps(V2.get())->CreateSearch();
  EXPECT_EQ(GetDataViewProps(V2.get())->SearchForm()->name(), "V_ModT_vT_1");

  // Key goes in and out: this value asks for an unfiltered opening, so ShowSearch sets FiltruVid
  // and hands the key on as Enter.
  char32_t Key = kKeyOpenUnfiltered;
  D->FiltruVid = false;
  // The 2 and the 7 reach the form as the hidden column and the starting code. The -1 means that
  // no help context was given, so the default is used.
  EXPECT_EQ(P->ShowSearch(Key, nullptr, 2, 7, -1), 1);
  EXPECT_EQ(Key, kKeyEnter);
  EXPECT_TRUE(D->FiltruVid);
  EXPECT_EQ(F->FSearchStart, kKeyEnter);
  EXPECT_EQ(F->FHiddenColl, 2);
  EXPECT_EQ(F->FSearchInitCode, 7);
  EXPECT_EQ(F->ShownWidth, 500);
  EXPECT_EQ(Help[F], kDefaultSearchHelpContext);
  Key = U'a';
  // An ordinary letter comes back as Enter too, and an explicit help context replaces the one set
  // before.
  P->ShowSearch(Key, nullptr, 0, -1, 555);
  EXPECT_EQ(Help[F], 555);
  EXPECT_EQ(Key, kKeyEnter);

  // a form that fails while shown is freed, the next request makes a new one
  TStubSearchForm::Fail = true;
  // From here on F points to a freed form and must not be used; the props have dropped it as well.
  EXPECT_ANY_THROW(P->ShowSearch(Key, nullptr, 0, -1, -1));
  EXPECT_EQ(P->SearchForm(), nullptr);
  TStubSearchForm::Fail = false;
  P->CreateSearch();
  EXPECT_NE(P->SearchForm(), nullptr);
  V.reset();
  V2.reset();
  // Three forms were made, two for the first view and one for the second, and destroying the views
  // must have freed all of them.
  EXPECT_EQ(TStubSearchForm::Made, TStubSearchForm::Freed);
}

TEST_F(Views, NamedAndDetailedSearchFormsComeFromTheRegistry) {
  auto D = Definition(vmQuery, "SELECT * FROM T");
  D->SearchFormName = "MyOwnSearch";
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  GetDataViewProps(V.get())->CreateSearch();
  EXPECT_EQ(GetDataViewProps(V.get())->SearchForm()->className(), "TStubSearchForm");
  D->SearchFormName = "NoSuchForm";
  std::unique_ptr<pf::db::DataSet> W(D->GetView(2));
  // A name that is not registered raises an error instead of falling back to the standard form.
  EXPECT_ANY_THROW(GetDataViewProps(W.get())->CreateSearch());
  D->SearchFormName.clear();
  // With no form name set, the Detailed flag decides, and the extended form is asked for.
  D->Detailed = true;
  // The definition is detailed now, so it owns this view and the pointer stays plain.
  pf::db::DataSet* X = D->GetView(3);
  GetDataViewProps(X)->CreateSearch();
  EXPECT_EQ(GetDataViewProps(X)->SearchForm()->className(), "TStubSFormExt");
  // denied rights: no form at all
  g_AccessAllowed = false;
  g_UserCode = 3;
  D->PermissionName.clear();
  pf::db::DataSet* Y = D->GetView(4);
  char32_t Key = kKeyEnter;
  // Without rights ShowSearch returns 0 before making a form, and deleting is refused as well.
  EXPECT_EQ(GetDataViewProps(Y)->ShowSearch(Key, nullptr, 0, -1, -1), 0);
  EXPECT_EQ(GetDataViewProps(Y)->SearchForm(), nullptr);
  EXPECT_FALSE(GetDataViewProps(Y)->DeleteCode(1));
  g_UserCode = 0;
}

TEST_F(Views, RecentRecordListsKeepElevenLines) {
  auto D = Definition(vmQuery, "SELECT * FROM T ORDER BY COD");
  TKalvDBMasterTable Table;
  D->SetTable(&Table);
  D->EditMode = EditBit(eoView);
  std::unique_ptr<pf::db::DataSet> V(D->GetView(4));
  TKalvDBDataViewProps* P = GetDataViewProps(V.get());
  // The text of a recent line comes from the search form, so the form has to exist before a record
  // is refreshed.
  P->CreateSearch();
  ASSERT_TRUE(g_RecentEdited);
  g_RecentEdited->clear();
  Table.SetNetState(dsNetEdit);
  // Twelve saves are one more than the list keeps, so it must have dropped a line.
  for (int i = 0; i < 12; ++i) P->RefreshCrtRecord(1, false);
  EXPECT_EQ(g_RecentEdited->count(), 11);
  // The line is the grid text, a separator, the record code and the view's number ("1/4": code 1
  // from RefreshCrtRecord, 4 from GetView), and the separator again. The literal is split before
  // 1/4 because a hex escape would otherwise take the digit 1 as its own.
  EXPECT_EQ((*g_RecentEdited)[0], "row text\xC3\xAF\xC2\xBF\xC2\xBD" "1/4\xC3\xAF\xC2\xBF\xC2\xBD");
  Table.SetNetState(dsNetInactive);
}

TEST_F(Views, DirectViewReopensOnTheSameRecordNumber) {
  auto D = Definition(vmQuery, "SELECT * FROM T ORDER BY COD");
  std::unique_ptr<pf::db::DataSet> V(D->GetView(1));
  V->setRecNo(2);
  Conn->executeDirect("UPDATE T SET DEN = 'x' WHERE COD = 2");
  // With -1 no code is given, so the view reopens and returns to the record number it stood on,
  // now showing the changed text.
  GetDataViewProps(V.get())->RefreshCrtRecord(-1, false);
  EXPECT_EQ(V->recNo(), 2);
  EXPECT_EQ(V->fieldByName("DEN").asString(), "x");
  // a changed client filter keeps the record that still passes
  auto* T = dynamic_cast<TKalvDBDirectSearchTable*>(V.get());
  T->setRecNo(3);
  T->setFilter("COD > 1");
  // With the filter on, COD 3 becomes the second record. The cursor still stands on it, so the row
  // is kept and not its number.
  T->setFiltered(true);
  EXPECT_EQ(T->fieldByName("COD").asInteger(), 3);
  // whoever switches the filter (here through the platform's dataset), the record stays
  pf::db::DataSet* AnyCaller = T;
  AnyCaller->setFiltered(false);
  EXPECT_EQ(T->fieldByName("COD").asInteger(), 3);
  AnyCaller->setFilter("COD >= 2");
  AnyCaller->setFiltered(true);
  EXPECT_EQ(T->fieldByName("COD").asInteger(), 3);
  // The filter is already on, so changing its text applies it at once.
  AnyCaller->setFilter("COD <> 3");
  EXPECT_NE(T->fieldByName("COD").asInteger(), 3);  // a record the filter hides cannot stay
}

TEST_F(Views, ExtraColumnsFileIsReadOnceAndCheckedWhole) {
  TempProgramFolder Folder;
  // The file name is the folder followed directly by the save name, so the folder's path must end
  // with its separator.
  g_SettingsFolder = Folder.path();
  TKalvDBDataViewInfo D;
  D.SetIsCustomForm(true);
  D.SaveName = "ModT_vT";
  const std::string File = D.SQLConfigFileName();
  EXPECT_EQ(File, g_SettingsFolder + "ModT_vT_Design");
  D.LoadSQLConfig();  // no file: looks again next time
  EXPECT_FALSE(D.ConfigLoaded);
  auto Write = [&](const std::string& Cols, const std::string& Filter) {
    // Binary mode keeps the line ends exactly as written, and the temporary stream closes at the
    // end of the statement, so the file is complete before it is read.
    std::ofstream(File, std::ios::binary)
        << "<SuplimJoins\r\nLEFT JOIN U ON U.COD = T.COD SuplimJoins>\r\n<SuplimCols\r\nU.A,\r\nU.B SuplimCols>\r\n"
        << "<SuplimColsDisplay\r\nA\r\nB SuplimColsDisplay>\r\n<SuplimColsAlias\r\nA, B SuplimColsAlias>\r\n"
        << "<SuplimFilter\r\n" << Filter << " SuplimFilter>\r\n";
    (void)Cols;
  };
  Write("", "U.A > 0");
  D.LoadSQLConfig();
  EXPECT_TRUE(D.ConfigLoaded);
  // A leading comma lets the list be appended to the columns already selected, and the line break
  // becomes a space. The display names further down keep their line breaks.
  EXPECT_EQ(D.SuplimCols, ", U.A, U.B");
  EXPECT_EQ(D.SuplimColsAlias, ", A, B");
  EXPECT_EQ(D.SuplimFilter, "U.A > 0");
  EXPECT_EQ(D.SuplimJoins, "LEFT JOIN U ON U.COD = T.COD ");
  EXPECT_EQ(D.SuplimColsDisplay, "A\r\nB ");
  // The file changes after ConfigLoaded was set, so the old filter must remain.
  Write("", "1=2");
  D.LoadSQLConfig();  // read once
  EXPECT_EQ(D.SuplimFilter, "U.A > 0");

  TKalvDBDataViewInfo Module;
  Module.SetIsCustomForm(true);
  Module.SaveName = "ModT_vT";
  // A filter set on the definition takes the place of the one in the file, which at this point is
  // "1=2".
  Module.SuplimFilterCFGTABLES1 = "X = 1";
  Module.LoadSQLConfig();
  EXPECT_EQ(Module.SuplimFilter, "X = 1");

  TKalvDBDataViewInfo Hostile;
  Hostile.SetIsCustomForm(true);
  Hostile.SaveName = "ModT_vT";
  Write("", "1=1; drop table T");
  Messages.clear();
  // One bad section discards the whole file, columns included. It still counts as loaded, so it is
  // not tried again, and the message names the safe mode while the trace names the file.
  Hostile.LoadSQLConfig();
  EXPECT_TRUE(Hostile.ConfigLoaded);
  EXPECT_TRUE(Hostile.SuplimCols.empty());
  EXPECT_TRUE(Hostile.SuplimFilter.empty());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("SafeMODE"), std::string::npos);
  EXPECT_NE(Traces.back().find(File), std::string::npos);

  TKalvDBDataViewInfo Safe;
  Safe.SetIsCustomForm(true);
  Safe.SaveName = "ModT_vT";
  // Safe mode skips the file once: the flag is cleared by the load, and the definition counts as
  // loaded with no extra columns.
  g_ViewSafeMode = true;
  Write("", "U.A > 0");
  Safe.LoadSQLConfig();
  EXPECT_FALSE(g_ViewSafeMode);
  EXPECT_TRUE(Safe.ConfigLoaded);
  EXPECT_TRUE(Safe.SuplimCols.empty());
  // The folder belongs to this test alone, so the global must not go on naming it.
  g_SettingsFolder.clear();
}

TEST_F(Views, DefinitionsCountAndCopy) {
  TKalvDBDataViewInfo A, B;
  // The index comes from a running count, and A is constructed before B.
  EXPECT_EQ(B.Index, A.Index + 1);
  EXPECT_TRUE(A.SingleDocument);
  EXPECT_EQ(A.ViewConfig()->name(), "SearchTableConfiguration");
  ASSERT_TRUE(A.EventStub());
  EXPECT_EQ(A.EventStub()->name(), "EventStub");
  A.SetCaption("C");
  A.EditMode = EditBit(eoView);
  A.SQL().setText("SELECT 1");
  A.SearchFormName = "X";
  A.ViewConfig()->DefaultBookmarkIdx = 4;
  // The copy reaches into the nested configuration too, as the bookmark index shows.
  B.assign(&A);
  EXPECT_EQ(B.Caption(), "C");
  EXPECT_EQ(B.EditMode, EditBit(eoView));
  EXPECT_EQ(pf::rtl::trim(B.SQL().text()), "SELECT 1");
  EXPECT_EQ(B.SearchFormName, "X");
  EXPECT_EQ(B.ViewConfig()->DefaultBookmarkIdx, 4);
  A.InfoDecodeTable = "tab";
  // Loading puts the decode table's name in upper case and leaves the definition asking for closed
  // views.
  A.loaded();
  EXPECT_EQ(A.InfoDecodeTable, "TAB");
  EXPECT_TRUE(A.GetViewClosed);
  TKalvDBDataViewInfo NoTable;
  NoTable.EditMode = EditBit(eoEdit);
  // Editing is allowed but no table is set, and GetView throws instead of returning null as it
  // does for an unknown mode.
  EXPECT_THROW(NoTable.GetView(1), pf::rtl::Exception);
}

}  // namespace
