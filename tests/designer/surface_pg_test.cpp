// The design surface against a PostgreSQL server: the associated actions read, edited and posted back through the
// session's temporary table on one connection, and the pickers over company layouts.
#include <gtest/gtest.h>

#include "answering_message_host.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDesign.h"
#include "pf/db/field.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "support/pg_env.h"
#include "temp_program_folder.h"
#include "program_message_host.h"

#include <memory>
#include <optional>
#include <string>

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

constexpr const char* kSchema = "h31b_design";
// The fixture's schemas, zadazivuz among them, live in a database of this program's own: the installer's tests
// install zadazivuz into the test server's database at the same time.
constexpr const char* kDatabase = "kvz_designer_surface";

// The administration schema's part the surface relies on: the actions of a document type copied into the
// session's temporary table, and posted back from it (new rows, negative keys, get keys of their own).
const char* const kFixture[] = {
    "CREATE TABLE cfgactions (codcfgactions integer PRIMARY KEY, tipdoc integer, tipsql integer, tip integer, "
    "denumire varchar(100), sqlite text)",
    "CREATE SEQUENCE cfgactions_seq START 100",
    "CREATE FUNCTION pkg_cfgtables_get_cfgactions(p integer) RETURNS void LANGUAGE plpgsql AS $f$ BEGIN "
    "CREATE TEMP TABLE IF NOT EXISTS tmp_cfgactions (LIKE h31b_design.cfgactions); DELETE FROM tmp_cfgactions; "
    "INSERT INTO tmp_cfgactions SELECT * FROM h31b_design.cfgactions WHERE tipdoc = p ORDER BY codcfgactions; END $f$",
    "CREATE FUNCTION pkg_cfgtables_post_cfgactions() RETURNS void LANGUAGE plpgsql AS $f$ BEGIN "
    "UPDATE h31b_design.cfgactions c SET tipdoc = t.tipdoc, tipsql = t.tipsql, tip = t.tip, denumire = t.denumire, "
    "sqlite = t.sqlite FROM tmp_cfgactions t WHERE t.codcfgactions = c.codcfgactions; "
    "INSERT INTO h31b_design.cfgactions SELECT nextval('h31b_design.cfgactions_seq'), tipdoc, tipsql, tip, denumire, "
    "sqlite FROM tmp_cfgactions WHERE codcfgactions < 0; END $f$",
    "INSERT INTO cfgactions VALUES (1, 1005, 0, 1, 'Prima', 'select 1'), (2, 1005, 1, 1, 'A doua', 'select 2'), "
    "(3, 7, 0, 1, 'Alt document', 'select 3')",
    "CREATE TABLE layout_t (codlayout integer, denumire varchar(20), valoare numeric)",
    "CREATE TABLE victim (x integer)",
    "CREATE SCHEMA IF NOT EXISTS zadazivuz",
    "CREATE TABLE zadazivuz.maketeproprii (caption varchar(50), iddocument integer, codfirma integer, c4 integer, "
    "c5 integer, c6 integer, c7 integer, c8 integer, tblmaster varchar(100))",
    "INSERT INTO zadazivuz.maketeproprii VALUES ('Bun', 1002, 1, 0, 0, 0, 0, 0, 'h31b_design.layout_t'), "
    "('Rau', 1003, 1, 0, 0, 0, 0, 0, 'victim; DROP TABLE h31b_design.victim')",
};

class DocForm : public TKalvDBEditForm {
public:
  explicit DocForm(pf::rtl::Component* o) : TKalvDBEditForm(o) {
    setName("Doc");
    setTag(1005);
    setBounds(0, 0, 400, 300);
    loaded();
  }
  std::string className() const override { return "DocForm"; }
};

struct SurfacePg : ::testing::Test {
  std::unique_ptr<TKalvSQLConnection> c;
  kvz::testing::AnsweringMessageHost host;
  TempProgramFolder folder;
  std::vector<TDesignListRequest> asked;
  int answer = 0;

  std::optional<kvz::testing::PgServer> server;  // a copy: the test's own goes before its tear-down

  static std::unique_ptr<TKalvSQLConnection> Open(const kvz::testing::PgServer& s, const std::string& Database) {
    auto C = std::make_unique<TKalvSQLConnection>();
    C->setParams({{"DriverID", "PG"}, {"Database", Database}, {"Server", s.host}, {"Port", s.port},
                  {"User_Name", s.user}, {"Password", s.password}});
    C->setConnected(true);
    return C;
  }
  void Connect(const kvz::testing::PgServer& s) {
    InitGlobals();
    g_PostgreSQL = true;
    server = s;
    {
      auto Server = Open(s, s.database);
      Server->executeDirect(std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
      Server->executeDirect(std::string("CREATE DATABASE ") + kDatabase);
    }
    c = Open(s, kDatabase);
    c->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    c->executeDirect(std::string("SET search_path TO ") + kSchema + ", public");
    for (const char* sql : kFixture) c->executeDirect(sql);
    c->SetAdmin(kSchema);
    g_CurrentConnection = c.get();
    SetKalvMessageHost(&host);
    g_SettingsFolder = folder.path();
    DesignListDialog() = [this](const TDesignListRequest& R) {
      asked.push_back(R);
      return answer;
    };
  }
  void TearDown() override {
    DesignListDialog() = {};
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    g_CurrentConnection = nullptr;
    c.reset();
    if (server) {
      try {
        Open(*server, server->database)->executeDirect(std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
      } catch (...) {
      }
    }
  }
  void Design(const std::function<void(TDesignForm&)>& Script) {
    DocForm f(nullptr);
    f.show();
    t::pump();
    t::onNextModal([&](ui::Form& shown) {
      Script(dynamic_cast<TDesignForm&>(shown));
      shown.close();
    });
    RunFormDesigner(&f);
  }
};

}  // namespace

TEST_F(SurfacePg, ActionsAreReadEditedPostedAndReadAgainOnOneConnection) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  Design([&](TDesignForm& d) {
    EXPECT_EQ(d.TipDoc(), 1005);
    TKalvDBSQLTable& a = *d.ActionsTable();
    ASSERT_TRUE(a.active());
    ASSERT_EQ(a.recordCount(), 2);
    a.first();
    a.edit();
    a.fields(5)->setAsString("  \xEF\xBB\xBFselect 10  ");
    a.post();
    for (const char* name : {"Noua", "A doua noua"}) {
      a.append();
      a.fields(4)->setAsString(name);
      a.fields(5)->setAsString("select 4");
      a.post();
    }
    a.first();
    a.next();
    a.next();
    EXPECT_EQ(a.fields(0)->asInteger(), -1);
    EXPECT_EQ(a.fields(1)->asInteger(), 1005);
    EXPECT_EQ(a.fields(3)->asInteger(), 1);
    a.next();
    EXPECT_EQ(a.fields(0)->asInteger(), -2);
    ASSERT_TRUE(d.BSaveClick(nullptr)) << d.LastSaveError;
    // Read again from the server: four actions, the new ones with keys of their own.
    EXPECT_EQ(d.ActionsTable()->recordCount(), 4);
    for (a.first(); !a.eof(); a.next()) EXPECT_GT(a.fields(0)->asInteger(), 0);
  });
  EXPECT_EQ(c->execScalar("SELECT sqlite FROM h31b_design.cfgactions WHERE codcfgactions = 1").asString(), "select 10");
  EXPECT_EQ(c->execScalar("SELECT count(*) FROM h31b_design.cfgactions WHERE tipdoc = 1005").asInt64(), 4);
  EXPECT_EQ(c->execScalar("SELECT count(*) FROM h31b_design.cfgactions WHERE tipdoc = 7").asInt64(), 1);
}

TEST_F(SurfacePg, CompanyLayoutPickersUseOnlyAPlainTableName) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  Design([&](TDesignForm& d) {
    ui::Panel anchor(nullptr);
    // A plain name: its fields are offered.
    anchor.setTag(1002);
    answer = 1;
    EXPECT_EQ(d.SetLookupField("DCCUST_1002", "codlayout", &anchor), "denumire");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Items, (std::vector<std::string>{"codlayout", "denumire", "valoare"}));
    EXPECT_EQ(asked[0].Selected, 0);
    // A name carrying a second statement is not used: an empty list, the current value kept on cancel.
    anchor.setTag(1003);
    answer = -1;
    EXPECT_EQ(d.SetLookupField("DCCUST_1003", "cod", &anchor), "cod");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].Items.empty());
    EXPECT_EQ(d.SetLookupDisplay("DCCUST_1003", "nume", &anchor), "nume");
  });
  EXPECT_EQ(c->execScalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'h31b_design' AND tablename = 'victim'")
                .asInt64(),
            1);
}
