#pragma once
// Small tables and an event recorder shared by the data-engine tests.

#include <string>
#include <vector>

#include "pf/db/memtable.h"
#include "pf/rtl/strings.h"

namespace dbtest {

using pf::db::MemTable;
using pf::rtl::Value;

// ID integer, NAME string(20), TIP string(5), AMOUNT numeric(10,2), WHEN date-time, BIG largeint.
inline void defineTable(MemTable& t) {
  t.fieldDefs().clear();
  t.fieldDefs().add("ID", pf::db::ftInteger);
  t.fieldDefs().add("NAME", pf::db::ftString, 20);
  t.fieldDefs().add("TIP", pf::db::ftString, 5);
  auto& amount = t.fieldDefs().add("AMOUNT", pf::db::ftFMTBcd, 2);
  amount.precision = 10;
  t.fieldDefs().add("WHEN", pf::db::ftDateTime);
  t.fieldDefs().add("BIG", pf::db::ftLargeint);
}

struct Row {
  int id;
  const char* name;
  const char* tip;
};

inline void fill(MemTable& t, const std::vector<Row>& rows) {
  for (const Row& r : rows)
    t.appendRecord({Value(r.id), r.name ? Value(r.name) : Value::null(), r.tip ? Value(r.tip) : Value::null()});
}

// "ID" values of the rows in the current view, in order; the cursor ends where it started.
inline std::string ids(MemTable& t) {
  std::string s;
  const auto bm = t.getBookmark();
  t.disableControls();
  for (t.first(); !t.eof(); t.next()) {
    if (!s.empty()) s += ",";
    s += std::to_string(t.fieldByName("ID").asInteger());
  }
  if (!bm.empty() && t.bookmarkValid(bm)) t.gotoBookmark(bm);
  t.enableControls();
  return s;
}

// Records every dataset event by name.
struct EventLog {
  std::vector<std::string> events;
  void attach(pf::db::DataSet& ds) {
    auto rec = [this](const char* n) { return [this, n](pf::db::DataSet*) { events.push_back(n); }; };
    ds.beforeOpen = rec("BeforeOpen");
    ds.afterOpen = rec("AfterOpen");
    ds.beforeClose = rec("BeforeClose");
    ds.afterClose = rec("AfterClose");
    ds.beforeInsert = rec("BeforeInsert");
    ds.afterInsert = rec("AfterInsert");
    ds.beforeEdit = rec("BeforeEdit");
    ds.afterEdit = rec("AfterEdit");
    ds.beforePost = rec("BeforePost");
    ds.afterPost = rec("AfterPost");
    ds.beforeCancel = rec("BeforeCancel");
    ds.afterCancel = rec("AfterCancel");
    ds.beforeDelete = rec("BeforeDelete");
    ds.afterDelete = rec("AfterDelete");
    ds.beforeScroll = rec("BeforeScroll");
    ds.afterScroll = rec("AfterScroll");
    ds.beforeRefresh = rec("BeforeRefresh");
    ds.afterRefresh = rec("AfterRefresh");
    ds.onNewRecord = rec("OnNewRecord");
  }
  std::string text() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : ", ") + e;
    return s;
  }
  void clear() { events.clear(); }
};

}  // namespace dbtest
