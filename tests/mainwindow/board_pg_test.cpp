// The group's board on the server: saved and read back through GET_ABO_USER, a save that fails mid-way (a row
// the table refuses) leaving the group's previous rows, and two saves at once leaving one board.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "kvz_build_paths.h"
#include "data/KalvSQLConnection.h"
#include "mainwindow/KalvGraphTools.h"
#include "pf/db/memtable.h"
#include "pf/ui/form.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "support/pg_env.h"
#include "support/temp_program_folder.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

const char* const kSchema = "kvz_abo_t";

// Cuts an object's DDL out of the archive: the first CDATA block after its name attribute. The
// closing quote is part of the search, so "divuviravev" does not match "divuviravev_uk". An
// unknown name throws, and so does an unreadable file, which yields empty text.
std::string AdminDdl(const std::string& Name) {
  std::ifstream in(std::string(KVZ_SOURCE_DIR) + "/installer/archive/objects.xml", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string x = s.str();
  const std::size_t o = x.find("name=\"" + Name + "\"");
  if (o == std::string::npos) throw std::runtime_error("no object " + Name);
  const std::size_t b = x.find("<![CDATA[", o), e = x.find("]]>", b);
  // 9 is the length of the opening CDATA mark. With b = 100 and e = 150 the text starts at 109 and
  // has 41 characters.
  return x.substr(b + 9, e - b - 9);
}

// Each test calls Connect itself, once a server is known to be available. Members are destroyed in
// reverse order, so the board goes before its form and the connection goes last.
struct ServerBoard : ::testing::Test {
  std::unique_ptr<TKalvSQLConnection> c;
  TempProgramFolder dir;
  std::unique_ptr<ui::Form> f;
  ui::PopupMenu* design = nullptr;
  std::unique_ptr<TABO_Obj> b;
  std::vector<std::string> errors;

  void Connect(const kvz::testing::PgServer& s) {
    g_PostgreSQL = true;
    c = std::make_unique<TKalvSQLConnection>();
    c->setParams({{"DriverID", "PG"}, {"Database", s.database}, {"Server", s.host}, {"Port", s.port},
                  {"User_Name", s.user}, {"Password", s.password}});
    c->setConnected(true);
    c->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
    c->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    // The INSERT into usergrup below names no schema, so this must come before it to reach the
    // test's own schema.
    c->executeDirect(std::string("SET search_path TO ") + kSchema + ", public");
    for (const char* n : {"usergrup", "divuviravev", "divuviravev_uk", "pkg_userfirme_get_abo_user"})
      c->executeDirect(AdminDdl(n));
    // User 7 belongs to group 3, the same pair as g_UserCode and g_UserGroup below; the two places
    // must be changed together.
    c->executeDirect("INSERT INTO usergrup VALUES (7, 3)");
    c->SetAdmin(kSchema);
    g_CurrentConnection = c.get();
    g_UserCode = 7;
    g_UserGroup = 3;
    NewBoard();
  }
  // Gives the test an empty board on a new form, also in mid-test. The old board goes first,
  // because it was built on the form that is replaced next.
  void NewBoard() {
    b.reset();
    f = std::make_unique<ui::Form>(nullptr);
    f->setName("FrmBoard");
    f->setBounds(0, 0, 700, 500);
    design = new ui::PopupMenu(f.get());
    ABOHooks() = {};
    // Saving goes ahead without a question, error texts are collected instead of shown, and a
    // fixed 96 pixels per inch keeps positions independent of the display.
    ABOHooks().ConfirmSave = [](const std::string&) { return true; };
    ABOHooks().ShowError = [this](const std::string& t) { errors.push_back(t); };
    ABOHooks().PixelsPerInch = [] { return 96; };
    b = std::make_unique<TABO_Obj>(f.get(), design, false, false);
  }
  void TearDown() override {
    b.reset();
    // The ShowError hook captures this fixture, so it must not outlive it.
    ABOHooks() = {};
    g_CurrentConnection = nullptr;
    // c is still null when the test ended before Connect.
    if (c) c->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
  }
  std::int64_t Rows() {
    return c->execScalar(std::string("SELECT count(*) FROM ") + kSchema + ".divuviravev WHERE codgrup = 3").asInt64();
  }
};

}  // namespace

TEST_F(ServerBoard, SavedForTheGroupAndReadBackForItsUser) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  b->EditLevelDEXECUTE();
  for (int i = 0; i < 2; ++i) {
    // The new icon is placed at the cursor, given in screen coordinates. The left edges are 30 +
    // 300 * 0 = 30 and 30 + 300 * 1 = 330, the value expected from the table and from the reloaded
    // board.
    ui::inputState().cursorPos = f->clientToScreen({30 + 300 * i, 40});
    b->ADDNODEXECUTE();
    b->LastIcon()->SetText("Grup " + std::to_string(i));
  }
  ASSERT_TRUE(b->SaveIcons(aboOracle, dir.file("grup.ABO"), true)) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(c->execScalar(std::string("SELECT max(\"left\") FROM ") + kSchema + ".divuviravev").asInt64(), 330);
  NewBoard();
  // none.ABO was never written and the board is new, so the icons can only come from the server.
  b->LoadIcons(aboOracle, dir.file("none.ABO"), true);
  ASSERT_EQ(b->Icons().size(), 2u);
  EXPECT_EQ(b->Icons()[1]->Text(), "Grup 1");
  EXPECT_EQ(b->Icons()[1]->left(), 330);
  // Loading must not count as an edit.
  EXPECT_EQ(b->Changes, 0);
}

TEST_F(ServerBoard, AFailedSaveLeavesThePreviousRows) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  auto good = b->CreateAboStruct();
  good->appendRecord({1, pf::rtl::Value::null(), "Vechi", "", 10, 0, 10, 100, 40, "Segoe UI", 1, 9, 0, 1, 1,
                      pf::rtl::Value::null(), pf::rtl::Value::null(), pf::rtl::Value::null()});
  WriteGroupBoardToServer(3, b->ModuleNumber(), *good);
  ASSERT_EQ(Rows(), 1);
  auto bad = b->CreateAboStruct();
  bad->appendRecord({1, pf::rtl::Value::null(), "Nou", "", 10, 0, 10, 100, 40, "Segoe UI", 1, 9, 0, 1, 1,
                     pf::rtl::Value::null(), pf::rtl::Value::null(), pf::rtl::Value::null()});
  // A shape the table refuses, after a row it took.
  bad->appendRecord({2, pf::rtl::Value::null(), "Rau", "", 10, 0, 10, 100, 40, "Segoe UI", 1, 9, 0, 1, 99,
                     pf::rtl::Value::null(), pf::rtl::Value::null(), pf::rtl::Value::null()});
  EXPECT_ANY_THROW(WriteGroupBoardToServer(3, b->ModuleNumber(), *bad));
  EXPECT_EQ(Rows(), 1);
  // The count alone would not do: one row is also what remains if the old board were deleted and
  // only "Nou" kept. The text tells the two apart.
  EXPECT_EQ(c->execScalar(std::string("SELECT text FROM ") + kSchema + ".divuviravev").asString(), "Vechi");
  // A transaction left open after the error would make PostgreSQL refuse the later statements on
  // this connection.
  EXPECT_FALSE(c->inTransaction());
}

namespace {

// Opens another session on the schema that Connect has already created. The search_path set there
// belongs to that session only, so this one gets the schema through SetAdmin.
std::unique_ptr<TKalvSQLConnection> SecondConnection(const kvz::testing::PgServer& s) {
  auto c = std::make_unique<TKalvSQLConnection>();
  c->setParams({{"DriverID", "PG"}, {"Database", s.database}, {"Server", s.host}, {"Port", s.port},
                {"User_Name", s.user}, {"Password", s.password}});
  c->setConnected(true);
  c->SetAdmin(kSchema);
  return c;
}

// Gives every row the same text, so the rows found later tell which save wrote them. The places
// run from 1 to icons.
std::unique_ptr<pf::db::MemTable> BoardOf(TABO_Obj& b, const std::string& text, int icons) {
  auto t = b.CreateAboStruct();
  for (int i = 1; i <= icons; ++i)
    t->appendRecord({i, pf::rtl::Value::null(), text, "", 10 * i, 0, 10, 100, 40, "Segoe UI", 1, 9, 0, 1, 1,
                     pf::rtl::Value::null(), pf::rtl::Value::null(), pf::rtl::Value::null()});
  return t;
}

}  // namespace

TEST_F(ServerBoard, TwoSavesAtOnceLeaveOneBoard) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  // A third session holds every insert into the board table until it lets go: the first save is kept inside its
  // transaction, after its delete, while the second one starts.
  c->executeDirect(std::string("CREATE FUNCTION ") + kSchema +
                   ".hold_board() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                   "PERFORM pg_advisory_xact_lock_shared(4747); RETURN NULL; END $f$");
  c->executeDirect(std::string("CREATE TRIGGER hold_board AFTER INSERT ON ") + kSchema +
                   ".divuviravev FOR EACH STATEMENT EXECUTE FUNCTION " + kSchema + ".hold_board()");
  auto first = SecondConnection(srv), second = SecondConnection(srv), holder = SecondConnection(srv);
  // This lock is exclusive and belongs to the session, so it lasts until the explicit unlock. The
  // trigger asks for it in shared mode, so the savers wait for the holder but not for each other
  // on this lock.
  holder->executeDirect("SELECT pg_advisory_lock(4747)");
  // Only the two savers' waits for the holder count: other tests share the server and wait for locks of their own.
  const std::string savers = first->execScalar("SELECT pg_backend_pid()::text").asString() + "," +
                             second->execScalar("SELECT pg_backend_pid()::text").asString();
  // Polls until at least n lock waits of the savers are pending, whatever lock they wait for. It
  // gives up after 3000 pauses of 20 ms, about a minute, so a save that never blocks fails the
  // test instead of hanging it.
  auto waiting = [&](int n) {
    for (int i = 0; i < 3000; ++i) {
      if (holder
              ->execScalar("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid IN (" +
                           savers + ")")
              .asInt64() >= n)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  // Different sizes make the outcomes distinct: 3 rows if A stayed, 2 if B did, 5 if both were
  // kept.
  auto boardA = BoardOf(*b, "A", 3), boardB = BoardOf(*b, "B", 2);
  std::string errA, errB;
  // An exception leaving a thread's function would end the whole program, so its text is handed
  // back and checked after the join.
  auto save = [](pf::db::MemTable* t, int module, std::string* err) {
    try {
      WriteGroupBoardToServer(3, module, *t);
    } catch (const std::exception& e) {
      *err = e.what();
    }
  };
  const int module = b->ModuleNumber();
  // The save works on the global connection, so it is switched to the second one only after
  // waiting for the first save to block on its own.
  g_CurrentConnection = first.get();
  std::thread a(save, boardA.get(), module, &errA);
  const bool aHeld = waiting(1);
  g_CurrentConnection = second.get();
  std::thread bb(save, boardB.get(), module, &errB);
  // Kept in a variable and checked after the joins: leaving the test here would destroy running
  // threads, which ends the program.
  const bool bHeld = waiting(2);
  holder->executeDirect("SELECT pg_advisory_unlock(4747)");
  a.join();
  bb.join();
  g_CurrentConnection = c.get();
  EXPECT_TRUE(aHeld);
  EXPECT_TRUE(bHeld);
  EXPECT_EQ(errA, "");
  EXPECT_EQ(errB, "");
  EXPECT_EQ(Rows(), 2);
  // Mixed boards would give "A,B". B started while A was held inside its transaction, so B is the
  // later save and its rows must be the ones that stay.
  EXPECT_EQ(c->execScalar(std::string("SELECT string_agg(DISTINCT text, ',') FROM ") + kSchema + ".divuviravev")
                .asString(),
            "B");
}

// All three rows carry place 1. Loading must keep them as three icons, and saving must give each
// its own place, hence three distinct indexlocal values.
TEST_F(ServerBoard, AFileThatGivesAPlaceTwiceStillSavesForTheGroup) {
  KVZ_REQUIRE_PG(srv);
  Connect(srv);
  auto twice = b->CreateAboStruct();
  for (const char* t : {"Unu", "Doi", "Trei"})
    twice->appendRecord({1, pf::rtl::Value::null(), t, "", 10, 0, 10, 100, 40, "Segoe UI", 1, 9, 0, 1, 1,
                         pf::rtl::Value::null(), pf::rtl::Value::null(), pf::rtl::Value::null()});
  twice->saveToFile(dir.file("twice.ABO"));
  b->LoadIcons(aboLocal, dir.file("twice.ABO"), true);
  ASSERT_EQ(b->Icons().size(), 3u);
  ASSERT_TRUE(b->SaveIcons(aboOracle, dir.file("saved.ABO"), true)) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(c->execScalar(std::string("SELECT count(DISTINCT indexlocal) FROM ") + kSchema + ".divuviravev")
                .asInt64(),
            3);
}
