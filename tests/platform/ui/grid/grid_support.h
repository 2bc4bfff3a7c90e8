/*
 * Builds a borderless form and, through makeGrid, a grid of the wanted class bound to a freshly
 * filled memory table by way of a data source. The form owns the grid, so callers must not delete
 * it.
 */
#pragma once
// A form with a 200-row memory table (KEY 1..200, NAME "Name <key>") for the grid tests.
#include <pf/db/datasource.h>
#include <pf/db/field.h>
#include <pf/db/memtable.h>
#include <pf/ui/dbgrids.h>
#include <pf/ui/form.h>
#include <pf/ui/testing.h>

#include <memory>
#include <string>

namespace gridtest {

inline void fillTable(pf::db::MemTable& t, int rows) {
  t.fieldDefs().add("KEY", pf::db::ftInteger);
  t.fieldDefs().add("NAME", pf::db::ftString, 30);
  t.fieldDefs().add("CITY", pf::db::ftString, 20);
  t.createDataSet();
  // CITY repeats every seven rows: row 7 gets "City 0" and row 8 "City 1".
  for (int i = 1; i <= rows; ++i) t.appendRecord({i, "Name " + std::to_string(i), "City " + std::to_string(i % 7)});
  t.first();
}

struct GridForm {
  std::unique_ptr<pf::ui::Form> form{pf::ui::Form::createNew(nullptr)};
  pf::db::MemTable table;
  pf::db::DataSource source;
  GridForm() {
    form->setBorderStyle(pf::ui::bsNone);
    form->setBounds(0, 0, 500, 400);
  }
  // Members die in reverse order, so the form is reset by hand to destroy the grid while its
  // source and table still exist.
  ~GridForm() {
    form.reset();
    pf::ui::test::pump();
  }
  template <class G>
  G* makeGrid(int rows = 200) {
    fillTable(table, rows);
    source.setDataSet(&table);
    auto* g = new G(form.get());
    g->setParent(form.get());
    g->setBounds(0, 0, 480, 300);
    g->setDataSource(&source);
    return g;
  }
};

}  // namespace gridtest
