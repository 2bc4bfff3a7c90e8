/*
 * Runs in-memory tables through bookmarks, cloned cursors, deep copies, the change log and
 * refresh. Each test starts from the same four rows, which the fixture rebuilds, and mostly
 * compares the list of IDs in view order. Clones share the rows of their source but keep their own
 * position, while copies own separate rows. A row that has gone, whether deleted, filtered out or
 * missing after a reload, shows up as an invalid bookmark or as an EDatabaseError whose text is
 * compared in full.
 */
#include <gtest/gtest.h>

#include "pf/db/errors.h"
#include "tables.h"

using namespace pf::db;
using pf::rtl::Value;

namespace {

class CloneTest : public ::testing::Test {
protected:
  void SetUp() override {
    dbtest::defineTable(t);
    t.setName("Documente");
    t.createDataSet();
    dbtest::fill(t, {{1, "a", "x"}, {2, "b", "y"}, {3, "c", "x"}, {4, "d", "y"}});
  }
  MemTable t;
};

// Only EDatabaseError is turned into text; another exception type escapes and fails the test. A
// call that does not throw yields "(no error)", so a missing failure shows up as a text mismatch.
std::string errorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(CloneTest, BookmarksSurviveSortingAndFailOnDeletedRows) {
  t.setRecNo(2);
  const Bookmark b = t.getBookmark();
  t.setIndexFieldNames("ID:D");
  t.first();
  t.gotoBookmark(b);
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 2);
  // Descending order is 4, 3, 2, 1, so ID 2 now sits at position 3. The bookmark follows the row
  // and not its old position 2.
  EXPECT_EQ(t.recNo(), 3);
  t.first();
  const Bookmark top = t.getBookmark();
  // Bookmarks compare by place in the current order: top is ID 4 at position 1 and b is at
  // position 3, hence a negative result.
  EXPECT_LT(t.compareBookmarks(top, b), 0);
  t.gotoBookmark(b);
  t.remove();
  EXPECT_FALSE(t.bookmarkValid(b));
  EXPECT_EQ(errorText([&] { t.gotoBookmark(b); }), "[FireDAC][Comp][DS]-200. Bookmark is not found for dataset [Documente]");
  // Outside the view counts as gone too.
  t.setFilter("ID <> 4");
  // top marks ID 4, the row this filter hides.
  t.setFiltered(true);
  EXPECT_FALSE(t.bookmarkValid(top));
  EXPECT_THROW(t.gotoBookmark(top), EDatabaseError);
  // A bookmark of an emptied table does not come back to life.
  t.setFiltered(false);
  const Bookmark again = t.getBookmark();
  t.emptyDataSet();
  t.appendRecord({1, "z"});
  EXPECT_FALSE(t.bookmarkValid(again));
}

TEST_F(CloneTest, CloneHasItsOwnCursorOverTheSameRows) {
  // Sorting by TIP and then ID gives x1, x3, y2, y4, that is 1, 3, 2, 4.
  t.setIndexFieldNames("TIP;ID");
  t.setRecNo(3);  // ID 2
  MemTable c;
  c.cloneCursor(t);
  EXPECT_EQ(c.fieldByName("ID").asInteger(), 2);  // starts on the source's row, same index
  EXPECT_EQ(c.indexFieldNames(), "TIP;ID");
  c.first();
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 2);  // the source did not move
  c.edit();
  c.fieldByName("NAME").setAsString("changed in clone");
  c.post();
  ASSERT_TRUE(t.locate("ID", Value(1)));
  EXPECT_EQ(t.fieldByName("NAME").asString(), "changed in clone");
  t.append();
  t.fieldByName("ID").setAsInteger(5);
  t.fieldByName("TIP").setAsString("z");
  t.post();
  // The row with TIP "z" sorts last, and the clone sees it without being reopened.
  EXPECT_EQ(dbtest::ids(c), "1,3,2,4,5");
  EXPECT_EQ(c.recordCount(), 5);
  t.setRecNo(1);
  t.remove();
  EXPECT_EQ(dbtest::ids(c), "3,2,4,5");
  MemTable fresh;
  fresh.cloneCursor(t, true, false);  // reset, own settings
  EXPECT_EQ(fresh.indexFieldNames(), "");
  // With the reset the index is not taken over, so the rows come in stored order.
  EXPECT_EQ(dbtest::ids(fresh), "2,3,4,5");
  // The clone keeps its rows when the source closes.
  t.close();
  EXPECT_EQ(dbtest::ids(c), "3,2,4,5");
}

TEST_F(CloneTest, PostingARowAnotherCursorDeletedFailsCleanly) {
  MemTable c;
  c.cloneCursor(t);
  t.setRecNo(2);
  t.edit();
  t.fieldByName("NAME").setAsString("late");
  ASSERT_TRUE(c.locate("ID", Value(2)));
  // The row is deleted through the clone while t still holds an unposted edit of it, so the post
  // has no row to write to.
  c.remove();
  EXPECT_EQ(errorText([&] { t.post(); }), "[FireDAC][Comp][DS]-200. Bookmark is not found for dataset [Documente]");
  t.cancel();
  EXPECT_EQ(dbtest::ids(t), "1,3,4");
  // Emptying through the clone empties t as well, and a field read with no current row is null.
  c.emptyDataSet();
  EXPECT_EQ(t.recordCount(), 0);
  EXPECT_TRUE(t.fieldByName("NAME").isNull());
}

TEST_F(CloneTest, DataCopiesAreDeep) {
  // The view holds IDs 1 and 3, so position 2 is ID 3.
  t.setFilter("TIP = 'x'");
  t.setFiltered(true);
  t.setRecNo(2);
  MemTable copy;
  copy.copyDataFrom(t);
  EXPECT_EQ(dbtest::ids(copy), "1,3");  // rows of the current view
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);  // source cursor unmoved
  copy.first();
  copy.edit();
  copy.fieldByName("NAME").setAsString("copy");
  copy.post();
  t.first();
  EXPECT_EQ(t.fieldByName("NAME").asString(), "a");
  EXPECT_EQ(copy.fieldDefs().count(), t.fieldDefs().count());
  EXPECT_EQ(copy.fieldByName("AMOUNT").size(), 2);

  MemTable byName;
  // Column order and the type of ID differ from the source on purpose: values must be matched by
  // name and converted, and a column without a counterpart stays null.
  byName.fieldDefs().add("TIP", ftString, 5);
  byName.fieldDefs().add("ID", ftLargeint);
  byName.fieldDefs().add("EXTRA", ftInteger);
  byName.createDataSet();
  byName.appendRecordsByName(t);
  byName.first();
  EXPECT_EQ(byName.fieldByName("ID").asLargeInt(), 1);
  EXPECT_EQ(byName.fieldByName("TIP").asString(), "x");
  EXPECT_TRUE(byName.fieldByName("EXTRA").isNull());
  EXPECT_EQ(byName.recordCount(), 2);

  MemTable byPos;
  byPos.copyFieldDefs(t);
  byPos.createDataSet();
  byPos.appendRecordsByPosition(t);
  // Appending twice doubles the rows, as nothing here rejects repeated IDs.
  byPos.appendRecordsByPosition(t);
  EXPECT_EQ(dbtest::ids(byPos), "1,3,1,3");
}

TEST_F(CloneTest, ChangeLogKeepsOriginalsAndReverts) {
  t.setLogChanges(true);
  t.first();
  t.edit();
  t.fieldByName("NAME").setAsString("A1");
  t.post();
  t.edit();
  t.fieldByName("NAME").setAsString("A2");
  t.post();
  t.next();
  t.remove();
  t.appendRecord({9, "new"});
  EXPECT_TRUE(t.updatesPending());
  // Three entries, not four: both edits of row 1 merge into one that keeps the first original "a"
  // and the latest value "A2". The other two are the deleted row 2 and the inserted row 9.
  EXPECT_EQ(t.changeCount(), 3);
  const auto changes = t.changes();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].status, UpdateStatus::usModified);
  EXPECT_EQ(t.changeOldValue(changes[0], t.fieldByName("NAME")).asString(), "a");
  EXPECT_EQ(t.changeNewValue(changes[0], t.fieldByName("NAME")).asString(), "A2");
  EXPECT_EQ(changes[1].status, UpdateStatus::usDeleted);
  EXPECT_EQ(changes[2].status, UpdateStatus::usInserted);
  EXPECT_EQ(dbtest::ids(t), "1,3,4,9");
  t.setFilterChanges(rtDeleted);
  EXPECT_EQ(dbtest::ids(t), "2");
  // Goes back to the view without deleted rows before testing that refresh is refused while
  // changes are pending.
  t.setFilterChanges(rtModified | rtInserted | rtUnmodified);
  EXPECT_EQ(errorText([&] { t.refresh(); }), "Documente: Cannot refresh a dataset with pending changes");
  t.cancelUpdates();
  EXPECT_FALSE(t.updatesPending());
  EXPECT_EQ(dbtest::ids(t), "1,2,3,4");
  t.first();
  EXPECT_EQ(t.fieldByName("NAME").asString(), "a");
  t.edit();
  t.fieldByName("NAME").setAsString("kept");
  t.post();
  t.commitUpdates();
  EXPECT_FALSE(t.updatesPending());
  EXPECT_EQ(t.fieldByName("NAME").asString(), "kept");
}

// Rows re-read from a "server" on refresh.
class Reloading : public MemTable {
public:
  std::vector<int> serverRows;

protected:
  // Builds a fresh store and then fills only ID and NAME. The "r" prefix lets a test tell reloaded
  // rows from the original ones.
  void refetchRows() override {
    createStore();
    for (int id : serverRows) appendStoreRow({id, "r" + std::to_string(id)});
  }
};

TEST_F(CloneTest, RefreshFindsTheRowAgainOrReportsIt) {
  t.setRecNo(3);
  t.refresh();
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);

  Reloading r;
  r.setName("Detalii");
  dbtest::defineTable(r);
  r.createDataSet();
  dbtest::fill(r, {{1, "a", "x"}, {2, "b", "y"}, {3, "c", "x"}});
  r.setRecNo(2);
  r.serverRows = {3, 2, 1};
  r.refresh();
  EXPECT_EQ(r.fieldByName("ID").asInteger(), 2);
  EXPECT_EQ(r.fieldByName("NAME").asString(), "r2");
  EXPECT_EQ(r.recNo(), 2);
  // ID 2 is now missing on the server. The refresh reports that, yet the new rows are already
  // loaded and the cursor stands on the first of them.
  r.serverRows = {1, 3};
  EXPECT_EQ(errorText([&] { r.refresh(); }), "[FireDAC][Comp][DS]-200. Bookmark is not found for dataset [Detalii]");
  EXPECT_EQ(r.recNo(), 1);
  EXPECT_EQ(dbtest::ids(r), "1,3");
}

}  // namespace
