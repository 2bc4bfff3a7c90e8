/*
 * Checks the two helpers that put a dataset into edit mode, one given a data link and one a field,
 * against a one-row memory table. Making the table read-only forces a refusal, which shows up as
 * the global g_TimeMessageForm. That form outlives the call that raised it, so tests close it
 * between checks and TearDown closes it at the end.
 */
#include <gtest/gtest.h>

#include "data/KalvDBTablesUI.h"
#include "forms/KalvButtons.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/application.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/Texte.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {

using namespace pf::ui;
using kvz::TKalvBtnToolbar;
using kvz::TKalvButton;

struct EditHint : ::testing::Test {
  // Declared first and so destroyed last: Table and Source, which are built with a pointer to it,
  // go before it.
  Form Host{&Application::instance()};
  pf::db::MemTable Table{&Host};
  pf::db::DataSource Source{&Host};
  pf::db::DataLink Link;
  TKalvBtnToolbar* Bar = nullptr;
  TKalvButton* BEdit = nullptr;
  Edit* Ctl = nullptr;

  void SetUp() override {
    CreateTextModules();
    Host.setBounds(0, 0, 400, 200);
    Bar = new TKalvBtnToolbar(&Host);
    BEdit = new TKalvButton(Bar);
    BEdit->setName("BEdit");
    Ctl = new Edit(&Host);
    Ctl->setParent(&Host);
    Ctl->setBounds(10, 40, 120, 24);
    Table.fieldDefs().add("A", pf::db::ftString, 10);
    Table.createDataSet();
    Table.appendRecord({"x"});
    Source.setDataSet(&Table);
    Link.setDataSource(&Source);
  }
  void TearDown() override { CloseHint(); }
  // The hint closes itself on its timer ticks.
  static void CloseHint() {
    // Even passes fire timer 6 and odd passes timer 7; the limit of 200 keeps a hint that never
    // closes from hanging the run.
    for (int i = 0; i < 200 && g_TimeMessageForm; ++i) {
      test::fireTimer(*g_TimeMessageForm, i % 2 ? 7 : 6);
      test::pump();
    }
  }
};

TEST_F(EditHint, RefusedEditShowsTheHintAndAnEditableDatasetEdits) {
  Table.setReadOnly(true);
  EXPECT_FALSE(EditThroughDataLink(&Link, Ctl));
  EXPECT_NE(g_TimeMessageForm, nullptr);
  CloseHint();
  Table.setReadOnly(false);
  EXPECT_TRUE(EditThroughDataLink(&Link, Ctl));
  EXPECT_EQ(Table.state(), pf::db::dsEdit);
  EXPECT_EQ(g_TimeMessageForm, nullptr);
}

TEST_F(EditHint, FieldEditRefusedShowsTheHintOnlyWithAnEditButton) {
  Table.setReadOnly(true);
  EXPECT_FALSE(EditFieldDataSet(Table.fields(0), Ctl));
  EXPECT_NE(g_TimeMessageForm, nullptr);
  CloseHint();
  // The previous hint must be closed by now, or the null check below would see the old form.
  delete BEdit;
  EXPECT_FALSE(EditFieldDataSet(Table.fields(0), Ctl));
  EXPECT_EQ(g_TimeMessageForm, nullptr);
  EXPECT_FALSE(EditThroughDataLink(nullptr, Ctl));
  EXPECT_FALSE(EditFieldDataSet(nullptr, Ctl));
}

}  // namespace
