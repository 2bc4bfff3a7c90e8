/*
 * Checks how a table moves between browse, edit, insert and inactive, and which events it fires on
 * the way. A fixture opens three rows and attaches an event log, and one large table of cases then
 * pairs a starting state and an operation with the resulting state and the exact event sequence.
 * Smaller tests cover navigation flags, row placement, error texts and aborted posts. The last two
 * work without the fixture and look at opening a descendant with a stricter active check and at
 * calculated fields.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pf/db/errors.h"
#include "tables.h"

using namespace pf::db;
using dbtest::EventLog;
using pf::rtl::Value;

namespace {

class StateTest : public ::testing::Test {
protected:
  void SetUp() override {
    dbtest::defineTable(t);
    t.createDataSet();
    dbtest::fill(t, {{1, "a", "x"}, {2, "b", "y"}, {3, "c", "z"}});
    t.first();
    // Attached after the rows are filled and the cursor is on row 1, so on the first run the
    // events of the preparation stay out of the log.
    log.attach(t);
  }
  MemTable t;
  EventLog log;
};

// One case: setup brings the table into the starting state, op is the step under test, and events
// is the expected log joined with commas. An empty string means that no event may fire.
struct Transition {
  const char* name;
  std::function<void(MemTable&)> setup;
  std::function<void(MemTable&)> op;
  DataSetState expected;
  const char* events;
};

void nothing(MemTable&) {}
// Leaves the table in edit mode with a changed field, so that a later move has something to post.
void editModified(MemTable& t) {
  t.edit();
  t.fieldByName("NAME").setAsString("changed");
}
void insertModified(MemTable& t) {
  t.insert();
  t.fieldByName("ID").setAsInteger(9);
}

// The cases follow a few rules. BeforeScroll announces an attempt, while AfterScroll comes only if
// the current row changes, so prior on the first row fires just the former. Moving away from a
// record posts it when modified and cancels it when not. Deleting during an insert merely cancels
// the insert, and closing during an edit fires neither post nor cancel events.
TEST_F(StateTest, EveryOperationFromEveryStateFiresTheEventsInOrder) {
  // In the filter cases the cursor starts on ID 1. "ID > 1" hides that row and forces a move, so
  // both scroll events fire; "ID <> 2" keeps it, so AfterScroll stays out. The range from 2 to 3
  // also excludes row 1 and moves the cursor.
  const Transition cases[] = {
      {"insert", nothing, [](MemTable& t) { t.insert(); }, dsInsert,
       "BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll"},
      {"append", nothing, [](MemTable& t) { t.append(); }, dsInsert,
       "BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll"},
      {"edit", nothing, [](MemTable& t) { t.edit(); }, dsEdit, "BeforeEdit, AfterEdit"},
      {"post in browse", nothing, [](MemTable& t) { t.post(); }, dsBrowse, ""},
      {"cancel in browse", nothing, [](MemTable& t) { t.cancel(); }, dsBrowse, ""},
      {"delete", nothing, [](MemTable& t) { t.remove(); }, dsBrowse, "BeforeDelete, BeforeScroll, AfterDelete, AfterScroll"},
      {"next", nothing, [](MemTable& t) { t.next(); }, dsBrowse, "BeforeScroll, AfterScroll"},
      {"prior on the first row", nothing, [](MemTable& t) { t.prior(); }, dsBrowse, "BeforeScroll"},
      {"first on the first row", nothing, [](MemTable& t) { t.first(); }, dsBrowse, "BeforeScroll"},
      {"last", nothing, [](MemTable& t) { t.last(); }, dsBrowse, "BeforeScroll, AfterScroll"},
      {"close", nothing, [](MemTable& t) { t.close(); }, dsInactive, "BeforeClose, AfterClose"},
      {"refresh", nothing, [](MemTable& t) { t.refresh(); }, dsBrowse, "BeforeRefresh, AfterRefresh"},
      {"open", [](MemTable& t) { t.close(); }, [](MemTable& t) { t.open(); }, dsBrowse, "BeforeOpen, AfterOpen, AfterScroll"},
      {"post a modified edit", editModified, [](MemTable& t) { t.post(); }, dsBrowse, "BeforePost, AfterPost"},
      {"cancel an edit", editModified, [](MemTable& t) { t.cancel(); }, dsBrowse, "BeforeCancel, AfterCancel"},
      {"edit while editing", editModified, [](MemTable& t) { t.edit(); }, dsEdit, ""},
      {"next posts a modified edit", editModified, [](MemTable& t) { t.next(); }, dsBrowse,
       "BeforePost, AfterPost, BeforeScroll, AfterScroll"},
      {"next cancels an unmodified edit", [](MemTable& t) { t.edit(); }, [](MemTable& t) { t.next(); }, dsBrowse,
       "BeforeCancel, AfterCancel, BeforeScroll, AfterScroll"},
      {"insert posts a modified edit first", editModified, [](MemTable& t) { t.insert(); }, dsInsert,
       "BeforePost, AfterPost, BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll"},
      {"post an insert", insertModified, [](MemTable& t) { t.post(); }, dsBrowse, "BeforePost, AfterPost"},
      {"delete while inserting cancels", insertModified, [](MemTable& t) { t.remove(); }, dsBrowse,
       "BeforeCancel, AfterCancel"},
      {"delete while editing", editModified, [](MemTable& t) { t.remove(); }, dsBrowse,
       "BeforeDelete, BeforeScroll, AfterDelete, AfterScroll"},
      {"filter hiding the current row", nothing, [](MemTable& t) { t.setFilter("ID > 1"); t.setFiltered(true); },
       dsBrowse, "BeforeScroll, AfterScroll"},
      {"filter keeping the current row first", nothing,
       [](MemTable& t) { t.setFilter("ID <> 2"); t.setFiltered(true); }, dsBrowse, "BeforeScroll"},
      {"range", [](MemTable& t) { t.setIndexFieldNames("ID"); },
       [](MemTable& t) { t.setRange({Value(2)}, {Value(3)}); }, dsBrowse, "BeforeScroll, AfterScroll"},
      {"close while editing", editModified, [](MemTable& t) { t.close(); }, dsInactive, "BeforeClose, AfterClose"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case fresh rows, although the fixture has already run this once. The log is still
    // attached by then and records the refilling too, which is why it is cleared after the case's
    // own setup and just before the operation.
    SetUp();
    c.setup(t);
    log.clear();
    c.op(t);
    EXPECT_EQ(t.state(), c.expected);
    EXPECT_EQ(log.text(), c.events);
    t.close();
    // Filter and index are put back so that one case cannot affect the next: a leftover "ID > 1"
    // would hide the row that the following case starts on.
    t.setFiltered(false);
    t.setFilter("");
    t.setIndexFieldNames("");
  }
}

TEST_F(StateTest, EditOnAnEmptyDataSetInserts) {
  t.emptyDataSet();
  log.clear();
  // With no row to edit, the call falls through to an insert and fires the same events as one.
  t.edit();
  EXPECT_EQ(t.state(), dsInsert);
  EXPECT_EQ(log.text(), "BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll");
}

TEST_F(StateTest, NewRecordDefaultsDoNotCountAsModification) {
  // The handler writes a field while the new record is being set up. That must leave modified()
  // false, or moving away would post a row the user never touched.
  t.onNewRecord = [](DataSet* ds) { ds->fieldByName("TIP").setAsString("N"); };
  t.append();
  EXPECT_FALSE(t.modified());
  EXPECT_EQ(t.fieldByName("TIP").asString(), "N");
  t.next();  // unmodified: cancelled
  EXPECT_EQ(dbtest::ids(t), "1,2,3");
}

TEST_F(StateTest, InsertPlacesTheRowBeforeTheCurrentOneAndAppendAtTheEnd) {
  t.next();
  // The cursor is on ID 2 at position 2, so ID 10 takes that position and pushes ID 2 to the
  // third.
  t.insert();
  t.fieldByName("ID").setAsInteger(10);
  t.post();
  EXPECT_EQ(t.recNo(), 2);
  t.append();
  t.fieldByName("ID").setAsInteger(11);
  t.post();
  EXPECT_EQ(dbtest::ids(t), "1,10,2,3,11");
  EXPECT_EQ(t.recNo(), 5);
}

TEST_F(StateTest, NavigationSetsBofEofAndRecNo) {
  EXPECT_TRUE(t.bof());
  EXPECT_FALSE(t.eof());
  EXPECT_EQ(t.recNo(), 1);
  t.next();
  t.next();
  EXPECT_EQ(t.recNo(), 3);
  EXPECT_FALSE(t.eof());
  t.next();  // on the last row: Eof without moving
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.recNo(), 3);
  t.prior();
  EXPECT_FALSE(t.eof());
  EXPECT_EQ(t.recNo(), 2);
  // The result is the distance really moved: from position 2 only one step back is possible, and
  // hitting the start sets Bof.
  EXPECT_EQ(t.moveBy(-5), -1);
  EXPECT_TRUE(t.bof());
  t.setRecNo(3);
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);
  EXPECT_EQ(t.recordCount(), 3);
  t.emptyDataSet();
  // Without rows both flags are true at once, so loops in either direction end immediately.
  EXPECT_TRUE(t.bof());
  EXPECT_TRUE(t.eof());
  EXPECT_TRUE(t.isEmpty());
}

TEST_F(StateTest, ErrorsUseTheExactTexts) {
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const EDatabaseError& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(message([&] { t.fieldByName("NAME").setAsString("x"); }), "Dataset not in edit or insert mode");
  t.setName("Tabela");
  // A named dataset puts its name in front of the message; an unnamed one shows the bare text.
  EXPECT_EQ(message([&] { t.fieldByName("NAME").setAsString("x"); }), "Tabela: Dataset not in edit or insert mode");
  t.setName("");
  EXPECT_EQ(message([&] { t.fieldByName("NOPE"); }), "Field 'NOPE' not found");
  t.fieldByName("NAME").setRequired(true);
  t.append();
  EXPECT_EQ(message([&] { t.post(); }), "Field 'NAME' must have a value");
  // A refused post leaves the insert open with its values, so it has to be cancelled before the
  // next check.
  EXPECT_EQ(t.state(), dsInsert);
  t.cancel();
  t.fieldByName("TIP").setReadOnly(true);
  t.edit();
  EXPECT_EQ(message([&] { t.fieldByName("TIP").setAsString("q"); }), "Field 'TIP' cannot be modified");
  t.cancel();
  t.setReadOnly(true);
  EXPECT_EQ(message([&] { t.edit(); }), "Cannot modify a read-only dataset");
  // Lifted again before the table is emptied, so that the next error comes from the missing row
  // and not from the read-only flag.
  t.setReadOnly(false);
  t.emptyDataSet();
  EXPECT_EQ(message([&] { t.remove(); }), "Cannot perform this operation on an empty dataset");
  t.close();
  EXPECT_EQ(message([&] { t.next(); }), "Cannot perform this operation on a closed dataset");
}

TEST_F(StateTest, AbortInBeforePostKeepsTheEdit) {
  // abort() raises EAbort, which passes through post() to the caller before anything is stored.
  // The edit stays open, and cancelling it brings back the stored "a".
  t.beforePost = [](DataSet*) { pf::rtl::abort(); };
  editModified(t);
  EXPECT_THROW(t.post(), pf::rtl::EAbort);
  EXPECT_EQ(t.state(), dsEdit);
  EXPECT_EQ(t.fieldByName("NAME").asString(), "changed");
  t.cancel();
  EXPECT_EQ(t.fieldByName("NAME").asString(), "a");
}

// A descendant whose checkActive refuses until its own after-open step ran.
class StrictTable : public MemTable {
public:
  bool ready = false;

protected:
  void checkActive() const override {
    if (!ready) throw EDatabaseError("NetDatasetClosed");
    MemTable::checkActive();
  }
  // The flag is set before the base step runs, so active checks made from inside that step already
  // pass.
  void doAfterOpen() override {
    ready = true;
    MemTable::doAfterOpen();
  }
};

TEST(DataSetOpen, OpeningDoesNotCallCheckActiveBeforeAfterOpen) {
  StrictTable t;
  dbtest::defineTable(t);
  // Throws if opening reaches checkActive() before doAfterOpen() has set the flag.
  EXPECT_NO_THROW(t.open());
  EXPECT_TRUE(t.active());
  EXPECT_TRUE(t.ready);
}

TEST(DataSetFields, CalculatedFieldsFollowTheRowBeingRead) {
  MemTable t;
  t.addField<IntegerField>("ID");
  t.addField<StringField>("NAME", 10);
  auto& calc = t.addField<StringField>("LABEL", 30);
  calc.setFieldKind(fkCalculated);
  // Writes LABEL even while the table is only browsing, which is allowed for a calculated field
  // inside this handler.
  t.onCalcFields = [](DataSet* ds) {
    ds->fieldByName("LABEL").setAsString(ds->fieldByName("ID").asString() + "-" + ds->fieldByName("NAME").asString());
  };
  t.createDataSet();
  t.appendRecord({1, "one"});
  t.appendRecord({2, "two"});
  t.first();
  EXPECT_EQ(t.fieldByName("LABEL").asString(), "1-one");
  t.next();
  EXPECT_EQ(t.fieldByName("LABEL").asString(), "2-two");
  t.edit();
  t.fieldByName("NAME").setAsString("deux");
  // The label is worked out again from the edited value before it is posted.
  EXPECT_EQ(t.fieldByName("LABEL").asString(), "2-deux");
  t.post();
  // LABEL is not entered with the rows, so the search has to calculate it for the rows it visits.
  EXPECT_TRUE(t.locate("LABEL", Value("1-one")));
  EXPECT_EQ(t.recNo(), 1);
}

}  // namespace
