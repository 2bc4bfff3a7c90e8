#include "data_support.h"

#include "data/KalvUserSqlCheck.h"
#include "pf/db/memtable.h"
#include "services/KalvCtrl32Global.h"

namespace {

struct TextServices : DataTest {};

struct TempView : IKalvTempViewSource {
  bool FromTemp = true;
  bool Created = false;
  int Idx = 4;
  bool ViewFromTemp() const override { return FromTemp; }
  bool TempCreated() const override { return Created; }
  void SetTempCreated(bool V) override { Created = V; }
  int Index() const override { return Idx; }
};

TEST_F(TextServices, QualifyWithOwner) {
  EXPECT_EQ(QualifyWithOwner("SRC", "PKG_DOC"), "SRC.PKG_DOC");
  EXPECT_EQ(QualifyWithOwner("SRC.", "<admin>.PKG_DOC"), "ZADAZIVUZ.PKG_DOC");
  EXPECT_EQ(QualifyWithOwner("SRC.", "<OWNER>.PKG_DOC"), "SRC.PKG_DOC");
  EXPECT_EQ(QualifyWithOwner("SRC", "OTHER.PKG_DOC"), "OTHER.PKG_DOC");
}

TEST_F(TextServices, ExpandSqlPatternFilters) {
  const std::string P = "SELECT * FROM <owner>.T<where_filter> ORDER BY 1";
  EXPECT_EQ(ExpandSqlPattern(P, true, "", nullptr), "SELECT * FROM T ORDER BY 1");
  EXPECT_EQ(ExpandSqlPattern(P, true, "a=1", nullptr), "SELECT * FROM T WHERE a=1 ORDER BY 1");
  EXPECT_EQ(ExpandSqlPattern(P, false, "a=1", nullptr), "SELECT * FROM T ORDER BY 1");
  EXPECT_EQ(ExpandSqlPattern("SELECT * FROM <Admin>.T WHERE x=0<AND_FILTER> AND k=<pk_code>", true, "b=2", nullptr),
            "SELECT * FROM ZADAZIVUZ.T WHERE x=0 AND b=2 AND k=b=2");
}

TEST_F(TextServices, TemporaryViewTableIsMadeOncePerDefinition) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  g_CurrentConnection = Conn.get();
  TempView V;
  const std::string P = "SELECT * FROM <owner>.T WHERE 1=1<and_filter>";
  EXPECT_EQ(ExpandSqlPattern(P, true, "a=1", &V), "SELECT * FROM TMP_VIEW_4 WHERE a=1");
  EXPECT_EQ(Fake->statements(), (Strings{"DROP TABLE IF EXISTS TMP_VIEW_4",
                                         "CREATE TEMPORARY TABLE TMP_VIEW_4 ON COMMIT PRESERVE ROWS AS \rSELECT * FROM T WHERE 1=1"}));
  for (const auto& S : Fake->log()) EXPECT_TRUE(S.single) << S.sql;  // one statement each, never a script
  Fake->clearLog();
  EXPECT_EQ(ExpandSqlPattern(P, true, "b=2", &V), "SELECT * FROM TMP_VIEW_4 WHERE b=2");
  EXPECT_EQ(ExpandSqlPattern(P, true, "", &V), "SELECT * FROM TMP_VIEW_4");
  EXPECT_TRUE(Fake->statements().empty());
  // a filter of a new, empty view keeps its own text
  EXPECT_EQ(ExpandSqlPattern("SELECT * FROM T<where_filter>", true, "1=0", &V), "SELECT * FROM T WHERE 1=0");
}

TEST_F(TextServices, PatternPropertyFollowsFiltering) {
  TKalvDBPatternSQLProperty P;
  P.DBOwnerPrefix = "SRC";
  P.setText("SELECT * FROM <owner>.T<where_filter>");
  EXPECT_TRUE(P.IsSQL());
  P.SetSimpleFilter("a=1");
  P.SetFilteringEnabled(true);
  EXPECT_EQ(P.SQLWithOwner(), "SELECT * FROM SRC.T WHERE a=1\r\n");
  P.SetFilteringEnabled(false);
  EXPECT_EQ(P.SQLWithOwner(), "SELECT * FROM SRC.T\r\n");
  TKalvDBSQLProperty Plain;
  Plain.DBOwnerPrefix = "SRC";
  Plain.setText("PKG_DOC");
  EXPECT_FALSE(Plain.IsSQL());
  EXPECT_EQ(Plain.SQLWithOwner(), "SRC.PKG_DOC");
}

TEST_F(TextServices, ServerTextsAreCachedDroppedAndRetriedAfterFailure) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  g_CurrentConnection = Conn.get();
  pf::db::ProcInfo F;
  F.schema = "ZADAZIVUZ";
  F.name = "DODECODE";
  F.hasResultArg = true;
  F.args = {{"RESULT", pf::db::ArgMode::Result, pf::db::SqlType::String, "VARCHAR2"},
            {"P_TABLE", pf::db::ArgMode::In, pf::db::SqlType::String, "VARCHAR2"},
            {"P_KEY", pf::db::ArgMode::In, pf::db::SqlType::String, "VARCHAR2"},
            {"P_FIELDS", pf::db::ArgMode::In, pf::db::SqlType::String, "VARCHAR2"},
            {"P_VALUE", pf::db::ArgMode::In, pf::db::SqlType::Numeric, "NUMBER"}};
  Fake->setProcMetadata("ZADAZIVUZ.PKG_DECODE.DODECODE", {F});
  Fake->setProcMetadata("SRC.PKG_DECODE.DODECODE", {F});
  Fake->answer("DODECODE", Rows({{"RESULT", pf::db::SqlType::String}}, {{"Ion Pop"}}));
  EXPECT_EQ(GetTextFromServer("DcPers", "CodPers", "Nume;Prenume", 7, "#", true), "Ion Pop");
  const std::size_t Calls = Fake->log().size();
  ASSERT_GE(Calls, 1u);
  EXPECT_EQ(*Fake->log().back().binds[3].value, "NUME || Chr(13) || PRENUME");
  EXPECT_EQ(GetTextFromServer("dcpers", "codpers", "nume;prenume", 7, "#", true), "Ion Pop");
  EXPECT_EQ(Fake->log().size(), Calls);  // from the cache
  DropServerTextCacheId("dcpers", 7);
  EXPECT_EQ(GetTextFromServer("DcPers", "CodPers", "Nume;Prenume", 7, "#", true), "Ion Pop");
  EXPECT_EQ(Fake->log().size(), Calls + 1);
  // a failing lookup gives an empty text and is asked again next time
  Fake->fail("DODECODE", 6550, "PKG_DECODE is invalid", 1);
  EXPECT_EQ(GetTextFromServer("DcGest", "CodGest", "Den_Gest", 1, ";", true), "");
  EXPECT_EQ(GetTextFromServer("DcGest", "CodGest", "Den_Gest", 1, ";", true), "Ion Pop");
}

TEST_F(TextServices, EnsureEditStateLeavesAnInsertAlone) {
  pf::db::MemTable T;
  T.fieldDefs().add("A", pf::db::ftInteger);
  T.createDataSet();
  T.append();
  EnsureEditState(&T);
  EXPECT_EQ(T.state(), pf::db::dsInsert);
  T.post();
  EnsureEditState(&T);
  EXPECT_EQ(T.state(), pf::db::dsEdit);
}

TEST_F(TextServices, ChangeAuditBindsValuesAndKeepsRowsThatFailed) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  g_CurrentConnection = Conn.get();
  pf::db::MemTable J;
  for (const char* N : {"USR", "TBL", "FLD", "OLDV", "NEWV", "EXPL"}) J.fieldDefs().add(N, pf::db::ftString, 100);
  J.createDataSet();
  J.appendRecord({"5", "DOC", "DEN", "O'Neil $$", "x'); DROP TABLE t; --", "pkg_a.b <owner>"});
  J.appendRecord({"5", "OTHER", "F", "1", "2", ""});
  g_ChangeJournal = &J;
  Fake->fail("Pass_MODIF", 1, "boom", 1);
  WriteChangeAudit("SRC.TMP_DOC", 9);
  EXPECT_EQ(J.recordCount(), 2);  // nothing written, nothing lost
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "NotifyModif error!|Eroare la salvare NotifyModif pentru tabela \"DOC\"!#");
  Fake->clearLog();
  WriteChangeAudit("tmp_doc", 9);
  EXPECT_EQ(J.recordCount(), 1);
  // BEGIN, the insert, COMMIT: the values only as binds, the insert sent as one statement
  const auto& Log = Fake->log();
  std::vector<const pf::db::FakeStatement*> Inserts;
  for (const auto& S : Log)
    if (S.sql.find("Pass_MODIF") != std::string::npos) Inserts.push_back(&S);
  ASSERT_EQ(Inserts.size(), 1u);
  EXPECT_TRUE(Inserts[0]->single);
  EXPECT_EQ(Inserts[0]->sql.find("Neil"), std::string::npos);
  EXPECT_EQ(Inserts[0]->sql.find("DROP"), std::string::npos);
  std::vector<std::string> Values;
  for (const auto& B : Inserts[0]->binds) Values.push_back(B.value.value_or("<null>"));
  EXPECT_EQ(Values, (std::vector<std::string>{"5", "9", "DOC", "DEN", "O'Neil $$", "x'); DROP TABLE t; --",
                                              "[?]pkg_a.b <owner>"}));
  g_ChangeJournal = nullptr;
}

// The lists of routines a user text may not call: each entry's pattern, case ignored, and nothing beside it. A
// built-in no list names is judged by what the server records of it: a volatile one, or one taking a relation or a
// cursor, is refused unless the allow-list holds it; any other passes; one the in-core list names is refused whatever
// its marks.
TEST_F(TextServices, RoutinesAreRefusedByTheirListsAndBuiltinsByDefaultByTheirMarks) {
  const struct {
    const char* Name;
    bool Pg;
    bool Forbidden;
  } Cases[] = {
      {"pg_terminate_backend", true, true},       {"PG_CANCEL_BACKEND", true, true},
      {"pg_ls_dir", true, true},                  {"pg_ls_waldir", true, true},
      {"pg_read_binary_file", true, true},        {"query_to_xml_and_xmlschema", true, true},
      {"dblink_exec", true, true},                {"pg_create_logical_replication_slot", true, true},
      {"pg_try_advisory_lock_shared", true, true}, {"pg_advisory_unlock_all", true, true},
      {"pg_logical_emit_message", true, true},    {"pg_stat_reset_shared", true, true},
      {"pg_show_all_file_settings", true, true},  {"pg_hba_file_rules", true, true},
      {"pg_ident_file_mappings", true, true},
      {"pg_advisory_xact_lock", true, false},     {"pg_stat_get_live_tuples", true, false},
      {"set_config", true, false},                {"string_agg", true, false},
      {"pg_read", true, false},                   {"xpg_terminate_backend", true, false},
      {"DBMS_LOCK", false, true},                 {"utl_file", false, true},
      {"DBMS_LOB", false, false},                 {"DBMS_OUTPUT", false, false},
  };
  for (const auto& C : Cases) {
    const auto& List = C.Pg ? PgForbiddenRoutines() : OracleForbiddenRoutines();
    const TUserSqlForbiddenRoutine* F = FindForbiddenRoutine(List, C.Name);
    EXPECT_EQ(F != nullptr, C.Forbidden) << C.Name;
    if (F) {
      EXPECT_NE(std::string(F->Reason), "") << C.Name;
    }
  }
  const struct {
    const char* Name;
    bool Volatile, TakesRelation, Refused;
  } Marked[] = {
      // what no list names and the server marks
      {"brin_desummarize_range", true, true, true},
      {"brin_summarize_new_values", true, true, true},
      {"gin_clean_pending_list", true, true, true},
      {"table_to_xml", false, true, true},
      {"table_to_xml_and_xmlschema", false, true, true},
      {"cursor_to_xml", true, true, true},
      {"pg_relation_filepath", false, true, true},
      {"pg_notify", true, false, true},
      {"setval", true, true, true},
      {"nextval", true, true, true},
      {"pg_advisory_xact_lock", true, false, true},
      {"txid_current", true, false, true},
      // what the marks miss, named by the in-core list
      {"schema_to_xml", false, false, true},
      {"schema_to_xml_and_xmlschema", false, false, true},
      {"database_to_xml", false, false, true},
      {"query_to_xml", true, false, true},
      {"pg_input_is_valid", false, false, true},
      {"pg_terminate_backend", false, false, true},
      // the allow-list
      {"random", true, false, false},
      {"clock_timestamp", true, false, false},
      {"timeofday", true, false, false},
      {"gen_random_uuid", true, false, false},
      {"pg_sleep", true, false, false},
      {"pg_sleep_for", true, false, false},
      {"set_config", true, false, false},
      {"pg_relation_size", true, true, false},
      {"pg_database_size", true, false, false},
      {"pg_partition_root", false, true, false},
      // immutable and stable built-ins
      {"lower", false, false, false},
      {"now", false, false, false},
      {"to_regclass", false, false, false},
      {"current_setting", false, false, false},
      {"pg_stat_get_live_tuples", false, false, false},
  };
  for (const auto& C : Marked) {
    const char* Reason = PgBuiltinRefusal(C.Name, C.Volatile, C.TakesRelation);
    EXPECT_EQ(Reason != nullptr, C.Refused) << C.Name << ": " << (Reason ? Reason : "");
    if (Reason) {
      EXPECT_NE(std::string(Reason), "") << C.Name;
    }
  }
  for (const TUserSqlAllowedBuiltin& A : PgAllowedBuiltinRoutines()) EXPECT_NE(std::string(A.Reason), "") << A.Name;
  for (const TUserSqlAllowedOracleRoutine& A : OracleAllowedRoutines())
    EXPECT_NE(std::string(A.Reason), "") << A.Package << "." << A.Routine;
}

// An extension's routine passes only when its extension's entry names it: not by its name alone, not by another
// extension's entry.
TEST_F(TextServices, ExtensionRoutinesPassOnlyOnTheAllowList) {
  const struct {
    const char* Extension;
    const char* Name;
    bool Allowed;
  } Cases[] = {
      {"pg_trgm", "similarity", true},        {"pg_trgm", "similarity_op", true},
      {"pg_trgm", "word_similarity", true},   {"pg_trgm", "strict_word_similarity_dist_op", true},
      {"pg_trgm", "set_limit", false},        {"pg_trgm", "gtrgm_consistent", false},
      {"unaccent", "unaccent", true},         {"unaccent", "unaccent_init", false},
      {"fuzzystrmatch", "levenshtein", true}, {"citext", "citext_eq", true},
      {"pgcrypto", "digest", true},           {"pgcrypto", "hmac", true},
      {"pgcrypto", "gen_random_bytes", false}, {"tablefunc", "crosstab", false},
      {"intarray", "_int_overlap", true},     {"intarray", "g_int_consistent", true},
      {"cube", "cube_eq", false},
      {"dblink", "dblink_exec", false},       {"pg_surgery", "heap_force_kill", false},
      {"tablefunc", "similarity", false},     {"xml2", "xpath_table", false},
  };
  for (const auto& C : Cases) {
    const TUserSqlAllowedRoutine* A = FindAllowedExtensionRoutine(C.Extension, C.Name);
    EXPECT_EQ(A != nullptr, C.Allowed) << C.Extension << " " << C.Name;
    if (A) {
      EXPECT_NE(std::string(A->Reason), "") << C.Name;
    }
  }
}

// Texts that differ only in the values of plain int4 literals compared with something share the key they are
// remembered by once passed; a digit anywhere else (an output column's position above all, which picks whose
// operators the server uses), or in a text whose reading is unsure, keeps two texts apart.
TEST_F(TextServices, PassedTextsShareAKeyOnlyAcrossTheirComparedIntegers) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
    bool Pg = true;
  } Cases[] = {
      {"cod = 1", "cod = 2", true},
      {"cod=1", "cod = 2", false},  // the spacing is the text's own
      {"cod = 123456789 and val > -5", "cod = 0 and val > -6", true},
      {"cod >= 1 and cod <= 5", "cod >= 7 and cod <= 9", true},
      {"cod <> 1 and val != 2", "cod <> 3 and val != 4", true},
      {"coalesce(cod,0)>=-1", "coalesce(cod,0)>=- 2", false},
      {"coalesce(cod,0)>=-1", "coalesce(cod,0)>=-2", true},
      {"1 < cod and 2 >= val", "3 < cod and 4 >= val", true},
      {"(cod+1)*2>3", "(cod+1)*2>6", true},
      // a number no comparison takes
      {"cod in (1, 22, 333)", "cod in (7, 88, 999)", false},
      {"(cod+1)*2>3", "(cod+4)*5>3", false},
      {"substr(den, 1, 2) = 'Ar'", "substr(den, 3, 4) = 'Ar'", false},
      {"cod = 1 limit 10", "cod = 2 limit 20", false},
      {"a @> 1", "a @> 2", false},
      {"a <-> 1", "a <-> 2", false},
      // an output column's position
      {"exists(select 1, '(1)'::cube from t order by 1)", "exists(select 1, '(1)'::cube from t order by 2)", false},
      {"exists(select 1, '(1)'::cube from t group by 1)", "exists(select 1, '(1)'::cube from t group by 2)", false},
      {"exists(select distinct on (1) 1, '(1)'::cube from t)", "exists(select distinct on (2) 1, '(1)'::cube from t)",
       false},
      {"exists(select 1, c from t order by 1, 2)", "exists(select 1, c from t order by 2, 1)", false},
      {"exists(select 1 from t where cod = 1 order by 1)", "exists(select 1 from t where cod = 2 order by 1)", true},
      {"\"T\".cod=1 /* c */ and x = $$y$$ -- z\n and v<>2", "\"T\".cod=3 /* c */ and x = $$y$$ -- z\n and v<>4", true},
      {"den = E'a\\'' and cod = 1", "den = E'a\\'' and cod = 2", true},
      // digits inside each kind of quoted text or comment
      {"den = 'a1'", "den = 'a2'", false},
      {"den = 'it''s 1'", "den = 'it''s 2'", false},
      {"den = E'\\' or cod = 1 --'", "den = E'\\' or cod = 2 --'", false},
      {"den = e'\\\\' || '1'", "den = e'\\\\' || '2'", false},
      {"den = U&'d\\0061t1'", "den = U&'d\\0061t2'", false},
      {"den = U&'t1'", "den = U&'t2'", false},
      {"b = B'101'", "b = B'100'", false},
      {"b = X'1F'", "b = X'2F'", false},
      {"n = N'1'", "n = N'2'", false},
      {"\"a 1\" = 0", "\"a 2\" = 0", false},
      {"\"a\"\"1\" = 0", "\"a\"\"2\" = 0", false},
      {"U&\"a1\" = 0", "U&\"a2\" = 0", false},
      {"den = $$1$$", "den = $$2$$", false},
      {"den = $q$ it's 1 $q$", "den = $q$ it's 2 $q$", false},
      {"den = $a1$ $a$ 1 $a1$", "den = $a1$ $a$ 2 $a1$", false},
      {"cod = 0 -- 1", "cod = 0 -- 2", false},
      {"cod = 0 --\r= 1", "cod = 0 --\r= 2", true},
      {"cod = 0 /* 1 */", "cod = 0 /* 2 */", false},
      {"cod = 0 /* /* */ 1 */", "cod = 0 /* /* */ 2 */", false},
      {"cod = 0 /* /* */ */ and v = 1", "cod = 0 /* /* */ */ and v = 2", true},
      // digits that are no int4 literal
      {"cod = $1", "cod = $2", false},
      {"t1.cod = 0", "t2.cod = 0", false},
      {"caf\xc3\xa9" "1 = 0", "caf\xc3\xa9" "2 = 0", false},
      {"a$1 = 0", "a$2 = 0", false},
      {"val > 1.5", "val > 2.5", false},
      {"val > .5", "val > .6", false},
      {"val > 1.", "val > 2.", false},
      {"val > 1e5", "val > 2e5", false},
      {"val > 1E+5", "val > 1E+6", false},
      {"cod = 2147483648", "cod = 0", false},
      {"cod = 1234567890", "cod = 1234567891", false},
      {"cod = 0x1F", "cod = 0x2F", false},
      {"cod = 1_000", "cod = 2_000", false},
      {"cod = 1abc", "cod = 2abc", false},
      {"cod = 1$a$ 5 $a$", "cod = 1$a$ 6 $a$", false},
      // a reading that is unsure keeps the text as it is
      {"cod = 1 and den = 'a", "cod = 2 and den = 'a", false},
      {"cod = 1 and den = \"a", "cod = 2 and den = \"a", false},
      {"cod = 1 /* x", "cod = 2 /* x", false},
      {"cod = 1 /* /* */", "cod = 2 /* /* */", false},
      {"cod = 1 and den = $q$x", "cod = 2 and den = $q$x", false},
      {"den = '\\' and cod = 1 and den <> '\\'", "den = '\\' and cod = 2 and den <> '\\'", false},
      {"cod = 1 and $ x", "cod = 2 and $ x", false},
      // an Oracle text is its own key
      {"cod = 1", "cod = 2", false, false},
      {"cod = 1", "cod = 1", true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " | " + C.B);
    EXPECT_EQ(PassedTextKey(C.A, C.Pg) == PassedTextKey(C.B, C.Pg), C.Same)
        << PassedTextKey(C.A, C.Pg) << " | " << PassedTextKey(C.B, C.Pg);
  }
  EXPECT_NE(PassedTextKey("cod = 1", true), PassedTextKey("cod = 1", false));
}

}  // namespace
