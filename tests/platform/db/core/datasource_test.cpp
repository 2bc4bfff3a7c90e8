/*
 * Follows what a dataset tells its data links through a data source. A recording link writes down
 * each notification, and the tests compare that list after single operations, nested disabling of
 * controls and moves within a window of rows. The window tests show how slots map to rows and how
 * another slot can be read without moving the cursor. The rest cover a link bound to one field,
 * the events of the data source itself and the slot given to a row being inserted.
 */
#include <gtest/gtest.h>

#include "pf/db/datasource.h"
#include "tables.h"

using namespace pf::db;
using pf::rtl::Value;

namespace {

// Records the notifications a link receives.
class RecordingLink : public DataLink {
public:
  std::vector<std::string> calls;
  std::string text() const {
    std::string s;
    for (const auto& c : calls) s += (s.empty() ? "" : ", ") + c;
    return s;
  }

protected:
  // The overrides only record and do not call the base class. On or off is read at the moment of
  // the call, so the list also shows which state the link sees during the notification.
  void activeChanged() override { calls.push_back(active() ? "activeChanged(on)" : "activeChanged(off)"); }
  void editingChanged() override { calls.push_back(editing() ? "editingChanged(on)" : "editingChanged(off)"); }
  void dataSetChanged() override { calls.push_back("dataSetChanged"); }
  void dataSetScrolled(int distance) override { calls.push_back("dataSetScrolled(" + std::to_string(distance) + ")"); }
  // A null field stands for the whole record and is recorded as "nil".
  void recordChanged(Field* f) override { calls.push_back("recordChanged(" + (f ? f->fieldName() : std::string("nil")) + ")"); }
  void updateData() override { calls.push_back("updateData"); }
  void checkBrowseMode() override { calls.push_back("checkBrowseMode"); }
};

class LinkTest : public ::testing::Test {
protected:
  // The link is connected while the table is still closed, so opening it later reaches the link as
  // an activation.
  void SetUp() override {
    t.fieldDefs().add("ID", ftInteger);
    t.fieldDefs().add("NAME", ftString, 10);
    src.setDataSet(&t);
    link.setDataSource(&src);
  }
  // Controls are disabled while rows are appended, which spares the link a notification for each
  // row. Opening and enabling are still heard, so tests clear the recorded calls afterwards.
  void fill(int n) {
    t.createDataSet();
    t.disableControls();
    for (int i = 1; i <= n; ++i) t.appendRecord({i, "r" + std::to_string(i)});
    t.first();
    t.enableControls();
  }
  MemTable t;
  DataSource src;
  RecordingLink link;
};

// For a post, updateData comes before editingChanged(off): a control must hand over its pending
// text while the record can still be written. Starting an edit reports recordChanged(nil) for the
// record, and each field write then adds a call with that field's name.
TEST_F(LinkTest, EventTable) {
  const struct {
    const char* name;
    std::function<void(MemTable&)> op;
    const char* calls;
  } cases[] = {
      {"next", [](MemTable& t) { t.next(); }, "checkBrowseMode, dataSetScrolled(1)"},  // one-row window
      {"edit", [](MemTable& t) { t.edit(); }, "checkBrowseMode, editingChanged(on), recordChanged(nil)"},
      {"field change", [](MemTable& t) { t.edit(); t.fieldByName("NAME").setAsString("x"); },
       "checkBrowseMode, editingChanged(on), recordChanged(nil), recordChanged(NAME)"},
      {"post", [](MemTable& t) { t.edit(); t.fieldByName("NAME").setAsString("x"); t.post(); },
       "checkBrowseMode, editingChanged(on), recordChanged(nil), recordChanged(NAME), updateData, editingChanged(off), dataSetChanged"},
      {"insert", [](MemTable& t) { t.insert(); }, "checkBrowseMode, editingChanged(on), dataSetChanged"},
      {"delete", [](MemTable& t) { t.remove(); }, "checkBrowseMode, dataSetChanged"},
      {"close", [](MemTable& t) { t.close(); }, "activeChanged(off)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill(3);
    link.calls.clear();
    c.op(t);
    EXPECT_EQ(link.text(), c.calls);
    // Closed so that fill() can create the table anew with three rows for the next case.
    t.close();
  }
}

TEST_F(LinkTest, OpenActivatesAndCloseDeactivates) {
  t.createDataSet();
  EXPECT_TRUE(link.active());
  EXPECT_EQ(link.text(), "activeChanged(on)");
  EXPECT_EQ(src.state(), dsBrowse);
  // A disabled source makes the link inactive although the table stays open.
  src.setEnabled(false);
  EXPECT_FALSE(link.active());
  src.setEnabled(true);
  t.close();
  EXPECT_FALSE(link.active());
}

TEST_F(LinkTest, DisabledControlsHearNothingThenOneChange) {
  fill(5);
  link.calls.clear();
  t.disableControls();
  // Disabling nests: after two calls, the first enableControls() leaves the controls disabled and
  // only the second releases them.
  t.disableControls();
  int scrolls = 0;
  t.afterScroll = [&](DataSet*) { ++scrolls; };
  t.next();
  t.edit();
  t.fieldByName("NAME").setAsString("q");
  t.post();
  t.enableControls();
  EXPECT_TRUE(t.controlsDisabled());
  t.enableControls();
  EXPECT_FALSE(t.controlsDisabled());
  EXPECT_EQ(scrolls, 1);  // AfterScroll still fires
  // Nothing reaches the link while disabled, then one change when enabled.
  EXPECT_EQ(link.text(), "dataSetChanged");
}

TEST_F(LinkTest, RecordWindowScrollsMinimally) {
  fill(200);
  link.setBufferCount(20);
  EXPECT_EQ(link.recordCount(), 20);
  EXPECT_EQ(link.activeRecord(), 0);
  t.setRecNo(20);  // still inside the window
  EXPECT_EQ(link.firstRecord(), 0);
  EXPECT_EQ(link.activeRecord(), 19);
  link.calls.clear();
  t.next();  // one past: the window moves by one, current row in the last slot
  EXPECT_EQ(link.firstRecord(), 1);
  EXPECT_EQ(link.activeRecord(), 19);
  EXPECT_EQ(link.text(), "checkBrowseMode, dataSetScrolled(1)");
  t.setRecNo(1);  // above the window: the current row becomes the first slot
  EXPECT_EQ(link.firstRecord(), 0);
  EXPECT_EQ(link.activeRecord(), 0);
  t.last();
  // With 200 rows and 20 slots the last possible window starts at 200 - 20 = 180, counted from
  // zero. Row 200 has index 199 and lands in slot 19.
  EXPECT_EQ(link.firstRecord(), 180);
  EXPECT_EQ(link.activeRecord(), 19);
  t.setRecNo(190);
  EXPECT_EQ(link.firstRecord(), 180);
  // Row 190 has index 189, which is inside the window, so the window stays and the slot is 189 -
  // 180 = 9.
  EXPECT_EQ(link.activeRecord(), 9);
}

TEST_F(LinkTest, ActiveRecordReadsAnotherRowWithoutMovingOrEvents) {
  fill(200);
  link.setBufferCount(20);
  t.setRecNo(3);
  int scrolls = 0;
  t.beforeScroll = [&](DataSet*) { ++scrolls; };
  t.afterScroll = [&](DataSet*) { ++scrolls; };
  link.calls.clear();
  {
    // Puts the reading position back at the end of the block, after which fields and recNo() are
    // those of row 3 again.
    ActiveRecordScope scope(link);
    link.setActiveRecord(7);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 8);
    EXPECT_EQ(t.fieldByName("NAME").asString(), "r8");
    EXPECT_EQ(t.recNo(), 8);  // the number of the row read
    // The real cursor, counted from zero, is still on row 3 while the fields read row 8.
    EXPECT_EQ(t.cursorPosition(), 2);
    link.setActiveRecord(0);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 1);
  }
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);
  EXPECT_EQ(t.recNo(), 3);
  EXPECT_EQ(scrolls, 0);
  EXPECT_TRUE(link.calls.empty());
  // While editing, the current slot shows the edited values, the others their stored rows.
  t.edit();
  t.fieldByName("NAME").setAsString("edited");
  {
    ActiveRecordScope scope(link);
    // Selecting the current slot explicitly must reach the edit buffer and not the stored row.
    link.setActiveRecord(link.activeRecord());
    EXPECT_EQ(t.fieldByName("NAME").asString(), "edited");
    link.setActiveRecord(0);
    EXPECT_EQ(t.fieldByName("NAME").asString(), "r1");
  }
  EXPECT_EQ(t.fieldByName("NAME").asString(), "edited");
}

TEST_F(LinkTest, FieldDataLinkFollowsItsField) {
  FieldDataLink fl;
  int changes = 0, updates = 0;
  fl.onDataChange = [&](pf::rtl::Component*) { ++changes; };
  fl.onUpdateData = [&](pf::rtl::Component*) {
    ++updates;
    fl.field()->setAsString("control");
  };
  fl.setDataSource(&src);
  // Set before the table is open and in lower case; the field is found once the table opens,
  // whatever the case of the name.
  fl.setFieldName("name");
  fill(3);
  ASSERT_NE(fl.field(), nullptr);
  EXPECT_EQ(fl.field()->fieldName(), "NAME");
  // Drops what filling the table has counted, so that only the move below is measured.
  changes = 0;
  t.next();
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(fl.edit());
  // Marks the control as changed. Without a pending change the link would have no reason to ask
  // for its text at the post, where onUpdateData writes "control" into the field.
  fl.modify();
  t.post();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(t.fieldByName("NAME").asString(), "control");
  src.setAutoEdit(false);
  // The table is back in browse mode after the post, and with automatic editing off the link may
  // not start an edit itself.
  EXPECT_FALSE(fl.edit());
}

TEST_F(LinkTest, DataSourceEvents) {
  std::vector<std::string> seen;
  src.onStateChange = [&](pf::rtl::Component*) { seen.push_back("state " + std::to_string(src.state())); };
  src.onDataChange = [&](pf::rtl::Component*, Field* f) { seen.push_back(f ? "data " + f->fieldName() : "data"); };
  fill(2);
  seen.clear();
  t.edit();
  t.fieldByName("ID").setAsInteger(7);
  t.cancel();
  // State 2 is edit and 1 is browse. Both changes of state come before the matching data event,
  // and the field write in between names its field.
  EXPECT_EQ(seen, (std::vector<std::string>{"state 2", "data", "data ID", "state 1", "data"}));
}

}  // namespace

namespace {

TEST_F(LinkTest, TheRowBeingInsertedHasItsSlotInTheWindow) {
  fill(5);
  link.setBufferCount(10);
  t.setRecNo(3);
  t.insert();
  t.fieldByName("ID").setAsInteger(99);
  EXPECT_EQ(link.recordCount(), 6);
  // The new row takes slot 2, the place of ID 3, which moves to slot 3. The window therefore
  // counts six rows although only five are stored.
  EXPECT_EQ(link.activeRecord(), 2);
  {
    ActiveRecordScope scope(link);
    link.setActiveRecord(2);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 99);
    link.setActiveRecord(3);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);
    link.setActiveRecord(1);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 2);
  }
  t.cancel();
  t.append();
  // An appended row comes after the five stored ones, in slot 5.
  EXPECT_EQ(link.activeRecord(), 5);
  t.cancel();
  // Cancelling returns to the row that was current before the append.
  EXPECT_EQ(t.recNo(), 3);
}

}  // namespace
