#pragma once
// A form holding a framework grid over a memory table (KEY, NAME, AMOUNT as FMTBcd, CITY).
#include <memory>
#include <string>

#include "grid/KalvDBGrids.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "services/KalvPersistent.h"

namespace gridfx {

// A layout store that holds nothing: reading it records the designed layout and applies no choice.
struct NothingSaved : IKalvReader {
  using IKalvReader::ReadProperty;
  void ReadProperty(const std::string&, const std::string&, std::string& Value) override { Value.clear(); }
};

struct Fixture {
  std::unique_ptr<pf::ui::Form> form{pf::ui::Form::createNew(nullptr)};
  pf::db::MemTable table;
  pf::db::DataSource source;
  kvz::TKalvDBGrid* grid = nullptr;

  explicit Fixture(int rows = 200, pf::db::FieldType keyType = pf::db::ftInteger, bool show = false) {
    form->setName("FrmTest");
    form->setBorderStyle(pf::ui::bsNone);
    form->setBounds(0, 0, 700, 420);
    table.fieldDefs().add("KEY", keyType);
    table.fieldDefs().add("NAME", pf::db::ftString, 30);
    auto& amount = table.fieldDefs().add("AMOUNT", pf::db::ftFMTBcd, 2);
    amount.precision = 12;
    table.fieldDefs().add("CITY", pf::db::ftString, 20);
    table.createDataSet();
    static const char* cities[] = {"Cluj", "Iasi", "Brasov", "Sibiu", "Arad", "Oradea", "Deva"};
    for (int i = 1; i <= rows; ++i)
      table.appendRecord({i, "Name " + std::to_string(i), pf::rtl::Decimal::fromString(std::to_string(i * 3) + ".25"),
                          std::string(cities[i % 7])});
    table.first();
    source.setDataSet(&table);
    grid = new kvz::TKalvDBGrid(form.get());
    grid->setName("Grid1");
    grid->setParent(form.get());
    grid->setBounds(0, 0, 600, 300);
    grid->setDataSource(&source);
    if (show) {
      form->show();
      pf::ui::test::pump(10);
    }
  }
  ~Fixture() {
    form.reset();
    pf::ui::test::pump();
  }
  int key() { return table.fieldByName("KEY").asInteger(); }
  // Columns made by hand: the grid's own ones go, each added column shows a field under a caption.
  void ClearColumns() {
    grid->Columns().clear();
    grid->Columns().setState(pf::ui::csCustomized);
  }
  kvz::TKalvDBColumn* AddColumn(const std::string& field, const std::string& caption, int width, bool chosen = true) {
    auto* c = static_cast<kvz::TKalvDBColumn*>(grid->Columns().add());
    c->setFieldName(field);
    c->title().setCaption(caption);
    c->OldVisible = chosen;
    c->setWidth(width);
    return c;
  }
  // A filter row above the grid, which moves down below it.
  kvz::TKalvStringGrid* AddFilterRow() {
    grid->setTop(30);
    auto* row = new kvz::TKalvStringGrid(form.get());
    row->setName("SGFilter");
    row->setParent(form.get());
    row->setBounds(0, 0, 600, 26);
    row->setRowCount(1);
    row->setFixedRows(0);
    // As the list forms make theirs: the cells are typed into.
    row->setOptions(pf::ui::goFixedVertLine | pf::ui::goVertLine | pf::ui::goEditing | pf::ui::goAlwaysShowEditor |
                    pf::ui::goTabs);
    return row;
  }
  // Client point inside the data cell of data column c in window slot s.
  pf::rtl::Point cellPoint(int c, int s) {
    pf::rtl::Rect r = grid->cellRect(grid->dataToRawCol(c), grid->titleOffset() + s);
    return {r.left + 3, r.top + 3};
  }
};

}  // namespace gridfx
