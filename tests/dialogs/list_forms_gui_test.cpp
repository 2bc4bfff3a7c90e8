// The list forms over a view on an in-memory SQLite database, shown through the view's ShowSearch as the data layer
// does: filtering on the server with the count label, the information area refreshed once after fast scrolls,
// settings kept across shows, reset and a damaged file, test mode, the views self-test with its error file, and the
// detailed form in a main window, maximized and restored. Each look is rendered to PNG under the test-output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBDataViewUI.h"
#include "data/KalvDBMultiForms.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDBEditForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvListDlg.h"
#include "dialogs/KalvSearchForm.h"
#include "dialogs/KalvSearchFormExt.h"
#include "forms/KalvTitle.h"
#include "grid/KalvAlphaKeysForm.h"
#include "grid/KalvEditMiniFilter.h"
#include "grid/SelCol.h"
#include "mainwindow/KalvWindows.h"
#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "forms/KalvPanels.h"
#include "pf/ui/menus.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvPersistent.h"
#include "services/Texte.h"
#include "answering_message_host.h"
#include "list_forms_support.h"
#include "message_boxes.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"
#include "theme/KalvImageSource.h"
#include "program_message_host.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;
using pf::rtl::Component;

namespace {

using listforms_test::Render;

// The self-test's list of views answered where the user sees it: its rows read in their order, the first chosen with
// Return.
void ChooseTheFirstRow(std::vector<std::string>* Rows) {
  t::onNextModal([Rows](ui::Form& f) {
    auto* list = dynamic_cast<kvz::TKalvListDialogFrm*>(&f);
    ASSERT_NE(list, nullptr) << f.className();
    if (Rows)
      for (int i = 0; i < list->Dlg->Count(); ++i) Rows->push_back(list->Dlg->Items(i)->Display);
    list->Grid->setRow(0);
    t::key(*list->Grid, ui::VK_RETURN);
  });
}

struct ListForms : ::testing::Test {
  std::unique_ptr<TKalvSQLConnection> Conn;
  TKalvDBModule* Module = nullptr;
  TKalvDBDataViewInfo* Info = nullptr;
  pf::db::DataSet* V = nullptr;
  TKalvDBDataViewProps* P = nullptr;
  pf::rtl::DateTime Now{45000.0};

  void SetUp() override {
    g_TestMode = false;
    g_ListFormClock = [this] { return Now; };
    Conn = std::make_unique<TKalvSQLConnection>();
    Conn->setDriverName("SQLite");
    Conn->open();
    Conn->executeDirect("CREATE TABLE T (COD INTEGER, DEN TEXT, VAL INTEGER)");
    for (int i = 1; i <= 30; ++i)
      Conn->executeDirect("INSERT INTO T VALUES (" + std::to_string(i) + ", 'Articol " + std::to_string(i) + "', " +
                          std::to_string(i * 10) + ")");
    Module = new TKalvDBModule(nullptr, Conn.get());
    Module->setName("ModT");
    Info = Define("vT", "SELECT * FROM T<where_filter> ORDER BY COD", true);
    V = Info->GetView(1);
    P = GetDataViewProps(V);
  }
  TKalvDBDataViewInfo* Define(const std::string& Name, const std::string& Sql, bool Filtered) {
    auto* I = new TKalvDBDataViewInfo(Module);
    I->setName(Name);
    I->ViewMode = vmQuery;
    I->SetSQLConnection(Conn.get());
    I->SQL().setText(Sql);
    I->SetSQLFiltered(Filtered);
    I->SetCaption("Articole");
    I->PermissionName = "VIEW_T";
    I->UseInfo = true;
    I->Width = 640;
    I->Height = 420;
    I->EditMode = 0;  // no document table here: browse and choose only
    return I;
  }
  void TearDown() override {
    g_ListFormClock = [] { return pf::rtl::now(); };
    delete Module;
    Conn.reset();
    g_TestMode = false;
  }
  int Show(std::function<void(TKalvSForm&)> Script, char32_t Key = 13) { return listforms_test::Show(P, Script, Key); }
  void Filter(TKalvSForm& F, const std::string& Field, const std::string& Cell) { listforms_test::Filter(F, Field, Cell); }
};

// Where a double click applies a list's filter row besides the row itself: the label and every point of the strip
// that holds it, left of the strip's buttons (in the detailed list a panel covers the strip and the label lies on it).
template <class Form>
std::vector<std::pair<std::string, pf::rtl::Point>> FilterStripSpots(Form& F) {
  int Free = F.PSpeedBtn->width();
  for (int i = 0; i < F.PSpeedBtn->controlCount(); ++i) {
    ui::Control* C = F.PSpeedBtn->controls(i);
    if (C->visible() && C->align() == ui::alRight) Free = std::min(Free, C->left());
  }
  std::vector<std::pair<std::string, pf::rtl::Point>> Spots;
  const pf::rtl::Point Label = F.LAll->clientToScreen(t::centre(*F.LAll));
  Spots.emplace_back("the label", F.PSpeedBtn->screenToClient(Label));
  for (int x = 2; x < Free - 2; x += std::max(1, (Free - 4) / 6))
    for (const int y : {1, F.PSpeedBtn->height() - 2}) Spots.emplace_back("the strip at " + std::to_string(x) + "," + std::to_string(y), pf::rtl::Point{x, y});
  return Spots;
}

// "<=N" typed into the open editor of a filter cell, then, instead of Enter, a double click on the cell, on the
// label or anywhere on the strip that holds it: each applies what the cell shows, on the server and among the rows
// the list holds, in the standard and the detailed list; the label counts the rows kept and names the condition, and
// the editor keeps it. The grid's refresh corner then reads the rows again by the same condition.
TEST_F(ListForms, ACellTypedAndDoubleClickedFiltersTheList) {
  int Views = 0;
  for (const bool Detailed : {false, true})
    for (const bool OnServer : {true, false}) {
      const std::string Road = std::string(Detailed ? "detailed" : "standard") + (OnServer ? " server" : " client");
      SCOPED_TRACE(Road);
      TKalvDBDataViewInfo* I =
          Define("vTyped" + std::to_string(++Views),
                 OnServer ? "SELECT * FROM T<where_filter> ORDER BY COD" : "SELECT * FROM T ORDER BY COD", OnServer);
      I->Detailed = Detailed;
      I->FiltruVid = true;
      pf::db::DataSet* D = I->GetView(1);
      int Applied = 0;
      auto Run = [&](auto& F) {
        t::pump(3);
        const int At = listforms_test::FilterCellOf(F, "COD");
        ASSERT_GE(At, 0);
        std::vector<std::pair<std::string, pf::rtl::Point>> Spots = {{"the cell", {}}};
        for (const auto& S : FilterStripSpots(F)) Spots.push_back(S);
        int N = 2;
        for (const auto& [What, Where] : Spots) {
          SCOPED_TRACE(What);
          const std::string Cell = "<=" + std::to_string(++N);
          t::click(*F.GFilter, F.GFilter->cellRect(At, 0).center());
          // the editor opens on the cell's condition: the user erases it first
          for (std::size_t i = F.GFilter->inplaceEditor()->text().size(); i > 0; --i)
            t::key(*F.activeControl(), ui::VK_BACK);
          for (char Ch : Cell) t::typeText(*F.activeControl(), std::string(1, Ch));
          t::pump(1);
          ASSERT_EQ(F.GFilter->inplaceEditor()->text(), Cell);
          if (What == "the cell")
            listforms_test::DoubleClickFilterRow(F, At);
          else
            t::dblClick(*F.PSpeedBtn, Where);
          t::pump(2);
          const auto Check = [&](const char* When) {
            SCOPED_TRACE(When);
            EXPECT_EQ(D->recordCount(), N);
            const std::string Label = F.LAll->caption();
            EXPECT_EQ(Label.rfind("Filtru : " + std::to_string(N) + " linii", 0), 0u) << Label;
            EXPECT_NE(Label.find("<= " + std::to_string(N)), std::string::npos) << Label;
            EXPECT_EQ(F.GFilter->cells(At, 0), Cell);
          };
          Check("applied");
          EXPECT_EQ(F.GFilter->inplaceEditor()->text(), Cell);
          const listforms_test::ColumnsSeen Before = listforms_test::SeeColumns(F);
          t::click(*F.Grid, F.Grid->cellRect(0, 0).center());
          t::pump(2);
          Check("refreshed");
          // the columns keep their widths, and the filter cells stay where they stood over them
          const listforms_test::ColumnsSeen After = listforms_test::SeeColumns(F);
          EXPECT_EQ(After.Widths, Before.Widths);
          EXPECT_EQ(After.CellAndColumnLefts, Before.CellAndColumnLefts);
          ++Applied;
        }
      };
      listforms_test::ShowEitherList(D, Run);
      EXPECT_GE(Applied, 8);
    }
}

// The condition dialog of a filter cell, opened again and again in one run by Alt+F1 and by a right click on the cell,
// in the standard and then the detailed list: each time it opens under the cell with the focus in its value, takes
// the value the user types and, on Enter, adds its condition to the cell; the cell never takes the dialog's keys.
TEST_F(ListForms, TheConditionDialogAddsItsConditionEveryTime) {
  int Views = 0;
  for (const bool Detailed : {false, true}) {
    const std::string List = Detailed ? "detailed" : "standard";
    SCOPED_TRACE(List);
    TKalvDBDataViewInfo* I = Define("vAsk" + std::to_string(++Views), "SELECT * FROM T<where_filter> ORDER BY COD", true);
    I->Detailed = Detailed;
    I->FiltruVid = true;
    pf::db::DataSet* D = I->GetView(1);
    int Opened = 0;
    auto Run = [&](auto& F) {
      t::pump(3);
      const int At = listforms_test::FilterCellOf(F, "COD");
      ASSERT_GE(At, 0);
      const pf::rtl::Point Cell = F.GFilter->cellRect(At, 0).center();
      t::click(*F.GFilter, Cell);
      for (char Ch : std::string("<=12")) t::typeText(*F.activeControl(), std::string(1, Ch));
      std::string Expected = "<=12";
      for (int i = 0; i < 6; ++i) {
        const bool ByKeys = i % 2 == 0;
        const std::string Value = std::to_string(40 + i);
        SCOPED_TRACE(std::string(ByKeys ? "Alt+F1, " : "right click, ") + Value);
        bool Shown = false;
        t::onNextModal([&](ui::Form& M) {
          // a dialog that did not take the keys is left as its Esc leaves it
          struct CloseOnFailure {
            ui::Form& M;
            ~CloseOnFailure() {
              if (M.modalResult() == ui::mrNone && ::testing::Test::HasFailure()) M.setModalResult(ui::mrCancel);
            }
          } Guard{M};
          auto* Dlg = dynamic_cast<kvz::TEditMiniFilterForm*>(&M);
          ASSERT_NE(Dlg, nullptr) << M.className();
          Shown = true;
          // just under the cell
          const pf::rtl::Rect R = F.GFilter->cellRect(At, 0);
          const pf::rtl::Point Under = F.GFilter->clientToScreen({R.left, R.top + F.GFilter->rowHeights(0)});
          EXPECT_EQ(Dlg->left(), Under.x);
          EXPECT_EQ(Dlg->top(), Under.y);
          ASSERT_EQ(M.activeControl(), Dlg->EEgal);
          for (char Ch : Value) t::typeText(*M.activeControl(), std::string(1, Ch));
          t::key(*M.activeControl(), ui::VK_RETURN);
          t::keyUp(*M.activeControl(), ui::VK_RETURN);
        });
        if (ByKeys) {
          t::key(*F.activeControl(), ui::VK_F1, ui::ssAlt);
          t::keyUp(*F.activeControl(), ui::VK_F1, ui::ssAlt);
        } else {
          t::click(*F.GFilter, Cell, ui::mbRight);
        }
        t::pump(2);
        t::clearModalScripts();
        EXPECT_TRUE(Shown);
        Expected += ";=" + Value;
        EXPECT_EQ(F.GFilter->cells(At, 0), Expected);
        // the focus is back in the cell, which shows its condition
        ASSERT_EQ(F.activeControl(), F.GFilter->inplaceEditor());
        EXPECT_EQ(F.GFilter->inplaceEditor()->text(), Expected);
        Opened += Shown;
      }
    };
    listforms_test::ShowEitherList(D, Run);
    EXPECT_EQ(Opened, 6);
  }
}

TEST_F(ListForms, ServerFilterCountsAndEmptyRowShowsNothingWithoutFiltruVid) {
  std::string Empty, One, Two, Text;
  int Rows = -1;
  Show([&](TKalvSForm& F) {
    EXPECT_FALSE(F.Grid->UseFilter());
    Info->FiltruVid = false;  // every right is granted here, the empty-filter right among them
    Filter(F, "COD", "");
    Empty = F.LAll->caption();
    Rows = V->recordCount();
    Filter(F, "COD", "=7");
    One = F.LAll->caption();
    Filter(F, "COD", "=2;=3");
    Two = F.LAll->caption();
    Text = P->SQLFilterText();
    Render(F, "list_form_filtered");
  });
  EXPECT_EQ(Rows, 0);
  EXPECT_EQ(Empty.rfind("Filtru : 0 linii", 0), 0u) << Empty;
  EXPECT_EQ(One.rfind("Filtru : o linie", 0), 0u) << One;
  EXPECT_EQ(Two.rfind("Filtru : 2 linii", 0), 0u) << Two;
  EXPECT_NE(Text.find("COD"), std::string::npos);
  // opened with the key #1 an empty filter row shows everything
  char32_t Key = 1;
  t::onNextModal([&](ui::Form& F) {
    auto& S = dynamic_cast<TKalvSForm&>(F);
    Filter(S, "COD", "");
    Rows = V->recordCount();
    F.setModalResult(ui::mrCancel);
  });
  P->ShowSearch(Key, nullptr, -1, -1, -1);
  EXPECT_EQ(Rows, 30);
}

// The filter row is made with the list, before any window exists: its cells stand over the grid's columns from
// the first show.
TEST_F(ListForms, FilterCellsStandOverTheColumnsFromTheFirstShow) {
  std::vector<std::pair<int, int>> Lefts;
  Show([&](TKalvSForm& F) {
    t::pump(10);
    Lefts = listforms_test::SeeColumns(F).CellAndColumnLefts;
  });
  ASSERT_FALSE(Lefts.empty());
  for (const auto& [Row, Column] : Lefts) EXPECT_EQ(Row, Column);
}

// The filtered list form in the mode the start-up read (the binary runs once per mode): the grid corner's "R" reads
// at 4.5:1 on the fixed colour (its pure blue was about 2.5:1) and the close picture at 3:1 on its button's face
// (the library's red disc was about 1.7:1 on the title's teal).
TEST_F(ListForms, LookReadsInTheStartUpsMode) {
  const std::string mode = kvz::GetThemeModeName(kvz::ThemeMode);
  bool seen = false;
  Show([&](TKalvSForm& F) {
    Info->FiltruVid = false;
    Filter(F, "COD", "=2;=3");
    t::pump();
    auto bmp = t::renderToBitmap(F);
    ASSERT_TRUE(bmp);
    t::savePng(*bmp, kvz::testing::testOutputDir("dialogs") + "/list_form_look_" + mode + ".png");
    const int ox = (bmp->width() - F.clientWidth()) / 2, oy = bmp->height() - F.clientHeight() - ox;
    auto in = [&](ui::Control& c) {
      const pf::rtl::Rect r = kvz::testing::RectIn(c, F);
      return pf::rtl::Rect(r.left + ox, r.top + oy, r.right + ox, r.bottom + oy);
    };
    const pf::rtl::Rect g = in(*F.Grid), corner = F.Grid->cellRect(0, 0);
    EXPECT_GE(kvz::testing::PartContrast(*bmp, pf::rtl::Rect(g.left + corner.left + 1, g.top + corner.top + 1,
                                                             g.left + corner.right - 1, g.top + corner.bottom - 1)),
              4.5)
        << mode << " grid corner";
    // The filter's field name, a blue word of the count label on the title's teal (its designed blue was 4.3:1),
    // read by its strongest pixel: its strokes are thin.
    {
      const pf::rtl::Rect l = in(*F.LAll);
      const pf::rtl::Color back = t::pixel(*bmp, l.right - 2, l.top + l.height() / 2);
      double blue = 0;
      for (int y = l.top; y < l.bottom; ++y)
        for (int x = l.left; x < l.right; ++x) {
          const pf::rtl::Color c = t::pixel(*bmp, x, y);
          if (kvz::GetBValue(c) > kvz::GetRValue(c) + 60) blue = std::max(blue, kvz::GetContrastRatio(c, back));
        }
      EXPECT_GE(blue, 4.5) << mode << " filter field name";
    }
    ASSERT_NE(F.BClose, nullptr);
    const pf::rtl::Rect b = in(*F.BClose);
    const pf::rtl::Color face = t::pixel(*bmp, b.left + 2, b.top + 2);
    EXPECT_GE(kvz::testing::BodyContrast(*bmp, b, face, kvz::testing::Reddish), 3.0) << mode << " close picture";
    seen = true;
  });
  EXPECT_TRUE(seen);
}

TEST_F(ListForms, MultiDocumentLookShowsTheDocumentToolbar) {
  Info->SingleDocument = false;
  Info->FiltruVid = true;
  bool Toolbar = false, Title = true;
  Show([&](TKalvSForm& F) {
    Filter(F, "COD", "<=12");
    // the rows it shows: twelve, the integer key a right-aligned number (every integer of the embedded database
    // is a 64-bit one)
    EXPECT_EQ(V->recordCount(), 12);
    EXPECT_EQ(F.LAll->caption().rfind("Filtru : 12 linii", 0), 0u) << F.LAll->caption();
    kvz::TKalvDBColumn* Cod = F.Grid->GetColumnByFieldName("COD");
    ASSERT_NE(Cod, nullptr);
    EXPECT_EQ(Cod->DataType, 1);
    EXPECT_EQ(Cod->alignment(), ui::taRightJustify);
    EXPECT_EQ(Cod->field()->displayText(), "1");
    Toolbar = F.Toolbar->visible();
    Title = F.PTitle->visible();
    EXPECT_TRUE(F.MultiFormsObj != nullptr);
    F.setBounds(0, 0, 720, 440);
    Render(F, "list_form_multi_document");
    F.MultiFormsObj.reset();
  });
  EXPECT_TRUE(Toolbar);
  EXPECT_FALSE(Title);
}

TEST_F(ListForms, HostileCellsAreRefusedAndTheViewStays) {
  std::vector<std::string> Refusals;  // the user reads the refusal and answers it
  std::string Before, After;
  int Rows = -1;
  Show([&](TKalvSForm& F) {
    Info->FiltruVid = false;
    Filter(F, "COD", "=3");
    Before = P->SQLFilterText();
    kvz::testing::AnswerNextBox(&Refusals);
    Filter(F, "DEN", "@1=1); delete from T where (1=1");
    t::clearModalScripts();
    After = P->SQLFilterText();
    Rows = V->recordCount();
  });
  EXPECT_EQ(Before, After);
  EXPECT_EQ(Refusals.size(), 1u);
  EXPECT_EQ(Rows, 1);
  EXPECT_EQ(Conn->execScalar("SELECT count(*) FROM T").asInt64(), 30);
}

TEST_F(ListForms, InformationRefreshesOnceAfterThreeFastScrolls) {
  int Calls = 0;
  Info->OnInfo = [&](pf::db::DataSet*, Component*, pf::rtl::DateTime, bool, bool, bool, bool, int, int) { ++Calls; };
  Info->FiltruVid = true;
  const double Ms = 1.0 / 86400000.0;
  int AfterOpen = 0, AtFirstTick = 0, AtSecondTick = 0;
  Show([&](TKalvSForm& F) {
    Filter(F, "COD", "");
    F.SpeedBClick(F.SpeedB);
    AfterOpen = Calls;
    for (int i = 0; i < 3; ++i) {
      Now = Now + 30 * Ms;
      V->next();
    }
    Now = Now + 100 * Ms;
    F.ShowInfoTimerTimer(F.ShowInfoTimer);
    AtFirstTick = Calls;
    Now = Now + 200 * Ms;
    F.ShowInfoTimerTimer(F.ShowInfoTimer);
    F.ShowInfoTimerTimer(F.ShowInfoTimer);
    AtSecondTick = Calls;
    Render(F, "list_form_info_area");
    // hidden: scrolling asks for nothing
    F.SpeedBClick(F.SpeedB);
    V->next();
    Now = Now + 500 * Ms;
    F.ShowInfoTimerTimer(F.ShowInfoTimer);
  });
  EXPECT_EQ(AfterOpen, 1);
  EXPECT_EQ(AtFirstTick, 1);
  EXPECT_EQ(AtSecondTick, 2);
  EXPECT_EQ(Calls, 2);
}

TEST_F(ListForms, SettingsSurviveResetRemovesTheFileAndADamagedValueCountsAsMissing) {
  const std::string File = g_SettingsFolder + "ModT_vT";
  pf::rtl::deleteFile(File);
  Show([&](TKalvSForm& F) {
    F.setWidth(700);
    F.DetaliatStoc->SetChecked(true);
    F.ShowInfoArea(true);
    F.PInfo->setHeight(120);
  });
  ASSERT_TRUE(pf::rtl::fileExists(File));
  int W = 0, H = 0;
  bool Stoc = false;
  Show([&](TKalvSForm& F) {
    W = F.width();
    H = F.PInfo->height();
    Stoc = F.DetaliatStoc->Checked();
  });
  EXPECT_EQ(W, 700);
  EXPECT_EQ(H, 120);
  EXPECT_TRUE(Stoc);
  // a damaged number: the form still shows, with the default height
  {
    TKalvXMLControlWriter Wr;
    Wr.SetFileName(File);
    Wr.WriteProperty("Form@ModT_vT", "InfoHeight", "abc");
    Wr.Flush();
  }
  bool Shown = false;
  Show([&](TKalvSForm& F) {
    Shown = true;
    H = F.PInfo->height();
  });
  EXPECT_TRUE(Shown);
  EXPECT_LE(H, 100);
  // reset: closed, and the file is gone
  Show([&](TKalvSForm& F) { F.Resetconfigurari1->click(); });
  EXPECT_FALSE(pf::rtl::fileExists(File));
  // test mode: nothing read or written
  g_TestMode = true;
  Show([&](TKalvSForm& F) { F.setWidth(650); });
  EXPECT_FALSE(pf::rtl::fileExists(File));
}

TEST_F(ListForms, SelfTestOpensTheChosenViewsAndKeepsTheErrorFile) {
  Define("vA", "SELECT * FROM T<where_filter>", false);
  Define("vBroken", "SELECT * FROM NO_SUCH_TABLE<where_filter>", false);
  const std::string Folder = kvz::testing::scratchDir("dialogs/porting");
  std::filesystem::create_directories(Folder);
  g_PortingFolder = Folder;
  const std::string ErrFile = Folder + g_PortingUser + "_" + Module->className() + ".txt";
  pf::rtl::deleteFile(ErrFile);
  std::vector<std::string> Offered;
  int Opened = 0;
  bool Running = false;
  Show([&](TKalvSForm& F) {
    ChooseTheFirstRow(&Offered);
    for (int i = 0; i < 2; ++i)
      t::onNextModal([&](ui::Form& G) {
        ++Opened;
        Running = g_ViewTestRunning;
        G.setModalResult(ui::mrCancel);
      });
    F.TestViews(F.BTestViews);
  });
  t::clearModalScripts();  // the broken view opens no form
  EXPECT_EQ(Offered, (std::vector<std::string>{"....Toate   ", "....Toate din lista cu erori...", "vA", "vBroken"}));
  EXPECT_GE(Opened, 1);
  EXPECT_TRUE(Running);
  EXPECT_FALSE(g_ViewTestRunning);
  ASSERT_TRUE(pf::rtl::fileExists(ErrFile));
  pf::rtl::StringList L;
  L.loadFromFile(ErrFile);
  ASSERT_EQ(L.count(), 1);
  EXPECT_EQ(L[0], "vBroken");
}

TEST_F(ListForms, DetailedFormInAMainWindowMaximizesAndRestores) {
  Info->Detailed = true;
  Info->FiltruVid = true;
  for (int TopLevel : {0, 1}) {
    ResetViewTopLevel(TopLevel);
    auto W = std::make_unique<kvz::TKalvMainWnd>(nullptr, mDate);
    W->setBounds(0, 0, 1000, 700);
    W->show();
    char32_t Key = 13;
    P->ShowSearch(Key, W.get(), -1, -1, -1);
    auto* F = dynamic_cast<TKalvSFormExt*>(P->SearchForm());
    ASSERT_TRUE(F);
    t::pump();
    EXPECT_EQ(F->parent() == W.get(), TopLevel == 0);
    EXPECT_EQ(W->ChildCount(), 1);
    listforms_test::DoubleClickFilterRow(*F);
    const pf::rtl::Rect Before = F->boundsRect();
    F->BMaxClick(F->BMAx);
    t::pump();
    EXPECT_TRUE(F->FMaximized);
    EXPECT_FALSE(F->BMAx->visible());
    EXPECT_TRUE(F->BMin->visible());
    const pf::rtl::Rect Max = F->boundsRect();
    EXPECT_GE(Max.width(), Before.width());
    if (TopLevel == 0) Render(*W, "detailed_form_in_main_window_maximized");
    F->BMinClick(F->BMin);
    t::pump();
    EXPECT_FALSE(F->FMaximized);
    EXPECT_EQ(F->boundsRect(), Before);
    if (TopLevel == 0) Render(*W, "detailed_form_in_main_window");
    else Render(*F, "detailed_form_top_level");
    F->close();
    t::pump();
    EXPECT_EQ(P->SearchForm(), nullptr);  // a modeless form frees itself and its view forgets it
    W.reset();
  }
  ResetViewTopLevel();
}

}  // namespace

namespace {

TEST_F(ListForms, TouchButtonOpensTheSearchPadAndItsCancelClosesTheForm) {
  bool PadShown = false, Search = false, AddEnabled = true;
  ui::Control* Aligned = nullptr;
  int FormResult = -1;
  Show([&](TKalvSForm& F) {
    t::onNextModal([&](ui::Form& Pad) {
      auto* A = dynamic_cast<kvz::TFrmAlphaKeys*>(&Pad);
      PadShown = A != nullptr;
      if (A) {
        Search = A->SearchStyle;
        AddEnabled = A->Key("BAdaug")->enabled();
        Aligned = A->FilterControl;
      }
      Pad.setModalResult(ui::mrCancel);
    });
    F.FocusIndex = 1;
    F.BTouchClick(nullptr);
    FormResult = F.modalResult();
    EXPECT_EQ(Aligned, F.GFilter);
  });
  EXPECT_TRUE(PadShown);
  EXPECT_TRUE(Search);
  EXPECT_FALSE(AddEnabled);  // no document table: nothing to add
  EXPECT_EQ(FormResult, ui::mrCancel);
}

}  // namespace

namespace {

// A document of the list form's class recoloured from its title strip's palette: the open list form takes the
// colour at once, its plain filter row with it, while a filter state shown on the row keeps its own colour.
class TRecolouredDoc : public TKalvDBEditForm {
public:
  using TKalvDBEditForm::TKalvDBEditForm;
  std::string className() const override { return "TRecolouredDoc"; }
};

TEST_F(ListForms, ANewFormColourCarriesAPlainFilterRowAndKeepsAFilterStateColour) {
  Info->SetEditClass("TRecolouredDoc");
  pf::rtl::Color Picked = 0, Before = 0, After = 0, PlainAfter = 0, PlainFixed = 0, Derived = 0, StateAfter = 0,
                 StateFixed = 0;
  Show([&](TKalvSForm& F) {
    std::unique_ptr<TRecolouredDoc> Doc(new TRecolouredDoc(nullptr));
    Doc->setName("RecolouredDoc");
    Doc->setBounds(40, 40, 500, 300);
    Doc->loaded();
    Doc->show();
    t::pump(5);
    TKalvTitleBar& Strip = *Doc->TitleBar();
    Strip.SetIconStyle(isNone);  // the palette sits where a document's icon would
    const int Cell = PaletteCellSize(Strip.clientHeight());
    auto PickCell = [&](int Col) {
      const pf::rtl::Point P{1 + (Col - 1) * Cell + Cell / 2, 1 + Cell / 2};
      t::click(Strip, P);
      t::pump(5);
      return Strip.PickColor(P.x, P.y);
    };
    Before = F.color();
    Picked = PickCell(1);
    After = F.color();
    PlainAfter = F.GFilter->color();
    PlainFixed = F.GFilter->fixedColor();
    Derived = F.FilterColor;
    F.SetFilterRowColor(0x0000FF);  // a filter state shown on the row
    PickCell(3);
    StateAfter = F.GFilter->color();
    StateFixed = F.GFilter->fixedColor();
  });
  ASSERT_NE(Picked, 0u);
  EXPECT_NE(After, Before);
  EXPECT_EQ(After, Picked);
  EXPECT_EQ(PlainAfter, Derived);
  EXPECT_EQ(PlainFixed, Derived);
  EXPECT_EQ(StateAfter, 0x0000FFu);
  EXPECT_EQ(StateFixed, 0x0000FFu);
}

}  // namespace

namespace {

// A settings file that cannot be read: the form opens with its design layout, the file is kept beside as
// "<name>.damaged" (an older copy replaced) and a trace line names it with the load error.
TEST_F(ListForms, ADamagedSettingsFileIsKeptBesideAndTraced) {
  const std::string File = g_SettingsFolder + "ModT_vT";
  pf::rtl::writeAllBytes(File + ".damaged", std::string_view("an older copy"));
  pf::rtl::writeAllBytes(File, std::string_view("<not a layout"));
  std::vector<std::string> Lines;
  g_TraceListener = std::make_unique<TKalvTraceListener>();
  g_TraceListener->OnTraceMessage = [&](const std::string& L) { Lines.push_back(L); };
  int W = 0;
  Show([&](TKalvSForm& F) { W = F.width(); });
  g_TraceListener.reset();
  EXPECT_EQ(W, Info->Width);
  EXPECT_EQ(pf::rtl::readFileString(File + ".damaged"), "<not a layout");
  bool Traced = false;
  for (const std::string& L : Lines) Traced = Traced || L.find(File + ".damaged") != std::string::npos;
  EXPECT_TRUE(Traced) << ::testing::PrintToString(Lines);
  pf::rtl::deleteFile(File + ".damaged");
  pf::rtl::deleteFile(File);
}

// The views self-test, run twice from its button in an empty working folder with the default porting folder:
// nothing is written to the working folder, and each view's caption is named once from its design caption.
TEST_F(ListForms, SelfTestRunTwiceWritesNothingInTheWorkingFolderAndKeepsCaptions) {
  TKalvDBDataViewInfo* A = Define("vA", "SELECT * FROM T<where_filter>", false);
  namespace fs = std::filesystem;
  const fs::path Work = fs::temp_directory_path() / ("kvz-selftest-" + std::to_string(::getpid()));
  fs::remove_all(Work);
  fs::create_directories(Work);
  const fs::path Before = fs::current_path();
  fs::current_path(Work);
  const std::string OldFolder = g_PortingFolder;
  g_PortingFolder.clear();
  // The forms' own settings go to the settings folder; only the self-test's files are in question here.
  const std::string OldSettings = g_SettingsFolder;
  g_SettingsFolder = (Work / "settings").string() + "/";
  fs::create_directories(g_SettingsFolder);
  g_ViewsTestOn = true;
  EXPECT_EQ(PortingFolder(), g_SettingsFolder + "Porting/");
  std::vector<std::string> Captions;
  for (int Run = 0; Run < 2; ++Run) {
    Show([&](TKalvSForm& F) {
      ASSERT_TRUE(F.BTestViews->visible());
      ChooseTheFirstRow(nullptr);
      t::onNextModal([&](ui::Form& G) {
        Captions.push_back(A->Caption());
        G.setModalResult(ui::mrCancel);
      });
      t::click(*F.BTestViews, t::centre(*F.BTestViews));
    });
  }
  t::clearModalScripts();
  g_ViewsTestOn = false;
  g_PortingFolder = OldFolder;
  g_SettingsFolder = OldSettings;
  std::vector<std::string> Left;
  for (const auto& E : fs::directory_iterator(Work))
    if (E.path().filename() != "settings") Left.push_back(E.path().filename().string());
  fs::current_path(Before);
  fs::remove_all(Work);
  EXPECT_TRUE(Left.empty()) << ::testing::PrintToString(Left);
  ASSERT_EQ(Captions.size(), 2u);
  EXPECT_EQ(Captions[0], Module->className() + ".vA = Articole");
  EXPECT_EQ(Captions[1], Captions[0]);
}

// With the recorder on, Enter on a row and the side buttons each write the grid's keys naming the row, then the
// button's own line, in the order the user pressed them. The objects button stands on the title of a list of one
// document, the delete button on the toolbar of a list of several: each is pressed where the user sees it.
TEST_F(ListForms, RecorderWritesTheRowThenEachSideButtonsLine) {
  struct Case {
    bool singleDocument;
    const char* button;
    const char* line;
    int objects;
    const char* answer;  // the line of the button that answers the question the button asks, if it asks
  };
  const Case cases[] = {{true, "BObj", "'BObj', 'Click', 'Obiecte<Alt O>');", 1, nullptr},
                        {false, "BDelete", "'BDelete', 'Click', 'Stergere<Alt S>');", 0, "'BtnDa', 'Click', 'Da');"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Info->FiltruVid = true;
    Info->UseObj = true;
    Info->EditMode = EditBit(eoDelete);
    Info->SingleDocument = c.singleDocument;
    int Objects = 0;
    Info->OnObj = [&](pf::db::DataSet*) { ++Objects; };
    P->SetMultiSelect(true);  // a choice keeps the list open
    pf::rtl::StringList Lines;
    g_RecorderLines = &Lines;
    g_Recording = true;
    Show([&](TKalvSForm& F) {
      Filter(F, "COD", "<=5");
      ASSERT_TRUE(V->locate("COD", pf::rtl::Value(std::int64_t{3})));
      if (F.Grid->canFocus()) F.Grid->setFocus();
      t::key(*F.Grid, ui::VK_RETURN);
      auto* B = dynamic_cast<ui::Control*>(F.findComponent(c.button));
      ASSERT_NE(B, nullptr);
      // The delete button asks first; the user confirms.
      if (c.answer) kvz::testing::AnswerNextBox();
      t::click(*B, t::centre(*B));
      t::clearModalScripts();
    });
    g_Recording = false;
    g_RecorderLines = nullptr;
    std::vector<std::string> Got;
    // each line after the form's alias, which numbers the forms made so far
    for (int i = 0; i < Lines.count(); ++i) Got.push_back(Lines[i].substr(Lines[i].find(',') + 1));
    EXPECT_EQ(Objects, c.objects);
    std::vector<std::string> Expected{"'Grid', '3[Enter]', '');", "'Grid', '3', '');", c.line};
    if (c.answer) Expected.push_back(c.answer);
    EXPECT_EQ(Got, Expected);
  }
}

// In touch mode a refused choice opens the touch pad on the grid.
TEST_F(ListForms, ARefusedChoiceInTouchModeOpensTheTouchPad) {
  Info->FiltruVid = true;
  P->OnChoose = [](char32_t&, pf::db::DataSet*, bool& Can) { Can = false; };
  int Pads = 0;
  int FocusAtPad = -1;
  const bool OldTouch = g_TouchMode;
  Show([&](TKalvSForm& F) {
    Filter(F, "COD", "<=5");
    g_TouchMode = true;
    t::onNextModal([&](ui::Form& Pad) {
      ++Pads;
      FocusAtPad = F.FocusIndex;
      Pad.setModalResult(ui::mrNo);
    });
    if (F.Grid->canFocus()) F.Grid->setFocus();
    t::key(*F.Grid, ui::VK_RETURN);
    g_TouchMode = OldTouch;
  });
  g_TouchMode = OldTouch;
  t::clearModalScripts();
  EXPECT_EQ(Pads, 1);
  EXPECT_EQ(FocusAtPad, 0);
}

}  // namespace

// The filter row's cells stand exactly over the grid's columns: a click on the last column's cell opens it where it
// is, neither row scrolls, and what the user types there filters that column.
TEST_F(ListForms, TheLastColumnsFilterCellTakesAClickAndTypingWithoutScrolling) {
  Show([&](TKalvSForm& F) {
    t::pump(5);
    const int Last = F.GFilter->colCount() - 1;
    const int Column = F.Grid->FilterCellColumn(Last);
    ASSERT_GE(Column, 0);
    for (int c = F.GFilter->fixedCols(); c <= Last; ++c) {
      const int i = F.Grid->FilterCellColumn(c);
      ASSERT_GE(i, 0);
      const pf::rtl::Rect Cell = F.GFilter->cellRect(c, 0);
      const pf::rtl::Rect Col = F.Grid->cellRect(F.Grid->dataToRawCol(i), 0);
      EXPECT_EQ(F.GFilter->clientToScreen({Cell.left, 0}).x, F.Grid->clientToScreen({Col.left, 0}).x) << c;
      EXPECT_EQ(F.GFilter->clientToScreen({Cell.right, 0}).x, F.Grid->clientToScreen({Col.right, 0}).x) << c;
    }
    const int FilterLeft = F.GFilter->leftCol(), GridLeft = F.Grid->leftCol();
    t::click(*F.GFilter, F.GFilter->cellRect(Last, 0).center());
    t::pump(2);
    EXPECT_EQ(F.GFilter->col(), Last);
    EXPECT_EQ(F.GFilter->leftCol(), FilterLeft) << "the filter row scrolled";
    EXPECT_EQ(F.Grid->leftCol(), GridLeft) << "the grid scrolled";
    listforms_test::Render(F, "list_form_last_filter_cell");
    for (char Ch : std::string("<=50")) t::typeText(*F.activeControl(), std::string(1, Ch));
    t::key(*F.activeControl(), ui::VK_RETURN);
    t::pump(2);
    EXPECT_EQ(F.GFilter->cells(Last, 0), "<=50");
    EXPECT_EQ(V->recordCount(), 5) << F.Grid->Column(Column)->fieldName();
  });
}

// A view definition's designed columns are the list's own: their fields in their order, with their titles.
TEST_F(ListForms, TheViewsDesignedColumnsAreTheListsColumns) {
  TKalvDBDataViewInfo* Designing = Define("vDesignedCols", "SELECT * FROM T<where_filter> ORDER BY COD", true);
  auto* Designed = dynamic_cast<kvz::TMyDBGridColumns*>(Designing->Columns());
  ASSERT_NE(Designed, nullptr) << "the definition keeps no designed columns";
  struct Case {
    const char* field;
    const char* title;
  };
  const Case cases[] = {{"DEN", "Denumire"}, {"COD", "Cod articol"}};
  for (const Case& c : cases) {
    auto* Col = static_cast<kvz::TKalvDBColumn*>(Designed->add());
    Col->setFieldName(c.field);
    Col->title().setCaption(c.title);
  }
  listforms_test::Show(GetDataViewProps(Designing->GetView(1)), [&](TKalvSForm& F) {
    std::vector<std::string> Shown;
    for (int i = 0; i < F.Grid->Columns().count(); ++i)
      if (F.Grid->Column(i)->visible())
        Shown.push_back(F.Grid->Column(i)->fieldName() + ":" + F.Grid->Column(i)->title().caption());
    EXPECT_EQ(Shown, (std::vector<std::string>{"DEN:Denumire", "COD:Cod articol"}));
  });
}

// A condition typed into a filter cell keeps the same rows whether the list filters on the server or among the rows
// it holds, in the standard and in the detailed list; the columns keep the kinds their cells are read by.
TEST_F(ListForms, AFilterCellKeepsTheSameRowsOnTheClientAsOnTheServer) {
  struct Case {
    const char* field;
    const char* cell;
    int rows;
  };
  const Case Cases[] = {{"VAL", "<=50", 5},         {"VAL", "<50", 4},      {"VAL", ">=250", 6},
                        {"VAL", ">250", 5},         {"VAL", "<>100", 29},   {"VAL", "!=10", 29},
                        {"VAL", "=100;=200", 2},    {"VAL", ">=20&<40", 2}, {"COD", "5/8", 4},
                        {"COD", "/3", 3},           {"COD", "28/", 3},      {"DEN", "articol 1/", 11},
                        {"DEN", "/ 3", 1},          {"DEN", "=articol 7", 1}, {"DEN", "!articol 1", 19}};
  int Views = 0;
  for (bool Detailed : {false, true})
    for (bool OnServer : {true, false}) {
      const std::string Road = std::string(Detailed ? "detailed" : "standard") + (OnServer ? " server" : " client");
      TKalvDBDataViewInfo* I = Define("vRoad" + std::to_string(++Views),
                                      OnServer ? "SELECT * FROM T<where_filter> ORDER BY COD" : "SELECT * FROM T ORDER BY COD",
                                      OnServer);
      I->Detailed = Detailed;
      I->FiltruVid = true;
      pf::db::DataSet* D = I->GetView(1);
      auto Run = [&](auto& F) {
        t::pump(3);
        EXPECT_EQ(F.Grid->UseFilter(), !OnServer) << Road;
        for (const Case& C : Cases) {
          listforms_test::TypeFilter(F, C.field, C.cell);
          t::pump(2);
          EXPECT_EQ(D->recordCount(), C.rows) << Road << ": " << C.field << " " << C.cell;
          listforms_test::TypeFilter(F, C.field, "");
        }
        kvz::TKalvDBColumn* Val = F.Grid->GetColumnByFieldName("VAL");
        ASSERT_NE(Val, nullptr) << Road;
        EXPECT_EQ(Val->DataType, 1) << Road;
        EXPECT_EQ(Val->alignment(), ui::taRightJustify) << Road;
        if (Detailed && !OnServer) Render(F, "detailed_list_client_filter");
      };
      t::onNextModal([&](ui::Form& M) {
        if (auto* S = dynamic_cast<TKalvSForm*>(&M)) Run(*S);
        else if (auto* E = dynamic_cast<TKalvSFormExt*>(&M)) Run(*E);
        else ADD_FAILURE() << Road << ": " << M.className();
        M.setModalResult(ui::mrCancel);
      });
      char32_t Key = 13;
      GetDataViewProps(D)->ShowSearch(Key, nullptr, -1, -1, -1);
    }
}

// A raw "@" condition is SQL, and a text range over rows of a server whose order of texts this program cannot
// reproduce would keep other rows than the server: a list that filters the rows it holds refuses either with its
// cause, typed and entered by keys, and keeps its rows, its filter cells and the filter it had.
TEST_F(ListForms, ARawConditionOnAListFilteredAmongItsRowsIsRefusedWithItsCause) {
  struct Refused {
    const char* Cell;
    const char* Order;  // the order of texts the rows were read with
    const char* Cause;
  } Cases[] = {{"@cod > 3", "", "server"}, {"articol 1/articol 2", "?icu:ro-RO", "Ordinea textelor"}};
  int Views = 0;
  for (const Refused& C : Cases) {
    SCOPED_TRACE(C.Cell);
    kvz::testing::AnsweringMessageHost Host;
    SetKalvMessageHost(&Host);
    Conn->setTextCollation(C.Order);
    TKalvDBDataViewInfo* I = Define("vLocalRaw" + std::to_string(++Views), "SELECT * FROM T ORDER BY COD", false);
    I->FiltruVid = true;
    pf::db::DataSet* D = I->GetView(1);
    listforms_test::Show(GetDataViewProps(D), [&](TKalvSForm& F) {
      t::pump(3);
      ASSERT_TRUE(F.Grid->UseFilter()) << "the list filters the rows it holds";
      listforms_test::TypeFilter(F, "VAL", "<=50");
      t::pump(2);
      ASSERT_EQ(D->recordCount(), 5);
      const std::string Label = F.LAll->caption();
      ASSERT_TRUE(Host.shown.empty());
      listforms_test::TypeFilter(F, "DEN", C.Cell);
      t::pump(2);
      ASSERT_EQ(Host.shown.size(), 1u);
      EXPECT_NE(Host.shown[0].find(C.Cause), std::string::npos) << Host.shown[0];
      EXPECT_EQ(D->recordCount(), 5) << "the rows filtered before stay";
      EXPECT_EQ(F.GFilter->cells(listforms_test::FilterCellOf(F, "VAL"), 0), "<=50");
      EXPECT_EQ(F.GFilter->cells(listforms_test::FilterCellOf(F, "DEN"), 0), C.Cell) << "what the user typed stays";
      EXPECT_EQ(F.LAll->caption(), Label);
      // Cleared, the cell lets the condition before filter again.
      listforms_test::TypeFilter(F, "DEN", "");
      t::pump(2);
      EXPECT_EQ(D->recordCount(), 5);
      EXPECT_EQ(Host.shown.size(), 1u);
    });
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  }
  Conn->setTextCollation("");
}

// "Vizibilitate coloane" from the grid's popup: a column unticked in the chooser leaves no empty band, the columns
// left take its width, and no horizontal bar shows.
TEST_F(ListForms, AColumnHiddenFromTheChooserLeavesNoEmptyBand) {
  // A view of its own: closing the list keeps the hidden column in that view's settings only.
  TKalvDBDataViewInfo* I = Define("vHideColumn", "SELECT * FROM T<where_filter> ORDER BY COD", true);
  const std::string Settings = g_SettingsFolder + "ModT_vHideColumn";
  pf::rtl::deleteFile(Settings);
  listforms_test::Show(GetDataViewProps(I->GetView(1)), [&](TKalvSForm& F) {
    t::pump(3);
    bool Chosen = false;
    t::onNextModal([&](ui::Form& M) {
      auto& C = dynamic_cast<kvz::TFrmSelCol&>(M);
      Chosen = true;
      t::pump(3);
      ASSERT_EQ(C.Baza->items().count(), 3);
      const pf::rtl::Rect Item = C.Baza->itemRect(1);
      t::click(*C.Baza, {Item.left + 6, Item.top + Item.height() / 2});  // on its tick
      EXPECT_FALSE(C.Baza->checked(1));
      t::click(*C.btOK, t::centre(*C.btOK));
    });
    ui::PopupMenu::setTracker([](ui::PopupMenu& Menu, pf::rtl::Point) -> ui::MenuItem* {
      for (int i = 0; i < Menu.items().count(); ++i)
        if (Menu.items().items(i)->caption() == "Vizibilitate coloane") return Menu.items().items(i);
      return nullptr;
    });
    t::click(*F.Grid, F.Grid->cellRect(F.Grid->dataToRawCol(0), F.Grid->row()).center(), ui::mbRight);
    ui::PopupMenu::setTracker(nullptr);
    t::pump(3);
    ASSERT_TRUE(Chosen);
    int Last = -1, Shown = 0;
    for (int i = 0; i < F.Grid->Columns().count(); ++i)
      if (F.Grid->Column(i)->visible()) {
        Last = i;
        ++Shown;
      }
    EXPECT_EQ(Shown, 2);
    ASSERT_GE(Last, 0);
    EXPECT_FALSE(F.Grid->scrollBarVisible(ui::SB_HORZ));
    const int Right = F.Grid->cellRect(F.Grid->dataToRawCol(Last), 0).right;
    const int Bar = F.Grid->scrollBarVisible(ui::SB_VERT) ? 0 : F.Grid->systemMetric(ui::SM_CXVSCROLL);
    EXPECT_GE(Right + Bar + 4, F.Grid->clientWidth()) << "an empty band after the last column";
    Render(F, "list_form_column_hidden");
  });
  pf::rtl::deleteFile(Settings);
}

// Esc closes the standard list form as its "Esc" button does, from the filter row and from the grid. Shown again,
// whichever way it was closed (also after "Toate" answered No), the list starts where its show puts the user: in
// the filter row while it holds no rows, where a condition typed at once and entered filters, and in the grid once
// it holds rows.
TEST_F(ListForms, EscClosesTheStandardListForm) {
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  struct Way {
    const char* Name;
    std::function<void(TKalvSForm&)> Close;
  };
  const Way Ways[] = {
      {"esc_in_filter_row", [](TKalvSForm& F) { t::key(*F.activeControl(), ui::VK_ESCAPE); }},
      {"esc_in_grid",
       [](TKalvSForm& F) {
         t::click(*F.Grid, F.Grid->cellRect(F.Grid->dataToRawCol(0), F.Grid->row()).center());
         t::pump(2);
         ASSERT_EQ(F.activeControl(), F.Grid) << F.activeControl()->name();
         t::key(*F.activeControl(), ui::VK_ESCAPE);
       }},
      {"all_answered_no_then_esc",
       [&Host](TKalvSForm& F) {
         Host.script = {7};
         t::click(*F.BSelectAll, t::centre(*F.BSelectAll));
         t::pump(2);
         ASSERT_EQ(Host.shown.size(), 1u);
         t::key(*F.activeControl(), ui::VK_ESCAPE);
       }},
      {"esc_button", [](TKalvSForm& F) { t::click(*F.BClose, t::centre(*F.BClose)); }},
  };
  auto Focus = [](TKalvSForm& F) {
    ui::WinControl* A = F.activeControl();
    return !A ? std::string("none") : A == F.GFilter || A->parent() == F.GFilter ? std::string("filter row") : A->name();
  };
  for (const Way& W : Ways) {
    SCOPED_TRACE(W.Name);
    TKalvDBDataViewInfo* I = Define(std::string("vEsc_") + W.Name, "SELECT * FROM T<where_filter> ORDER BY COD", true);
    I->UseSelectAll = true;
    pf::db::DataSet* D = I->GetView(1);
    TKalvDBDataViewProps* Props = GetDataViewProps(D);
    Host.shown.clear();
    int Result = -1;
    std::string First, Second, Third;
    listforms_test::Show(Props, [&](TKalvSForm& F) {
      t::pump(3);
      First = Focus(F);
      W.Close(F);
      t::pump(3);
      Result = F.modalResult();
    });
    EXPECT_EQ(First, "filter row");
    EXPECT_EQ(Result, ui::mrCancel);
    int Rows = -1;
    listforms_test::Show(Props, [&](TKalvSForm& F) {
      t::pump(3);
      Second = Focus(F);
      ASSERT_NE(F.activeControl(), nullptr);
      for (const char* Ch : {"<", "3"}) t::typeText(*F.activeControl(), Ch);
      t::key(*F.activeControl(), ui::VK_RETURN);
      t::pump(2);
      Rows = D->recordCount();
    });
    EXPECT_EQ(Second, "filter row");
    EXPECT_EQ(Rows, 2) << "\"<3\" typed where the shown list put the focus";
    listforms_test::Show(Props, [&](TKalvSForm& F) {
      t::pump(3);
      Third = Focus(F);
    });
    EXPECT_EQ(Third, "Grid") << "a list shown with rows starts in its grid";
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// A click on a filter cell that holds a condition opens it for editing at the condition's end, also after Enter
// closed the editor and another cell was clicked.
TEST_F(ListForms, AClickedFilterCellIsEditedFromItsCondition) {
  Info->FiltruVid = true;
  Show([&](TKalvSForm& F) {
    t::pump(3);
    listforms_test::TypeFilter(F, "VAL", "<=50");
    ASSERT_EQ(V->recordCount(), 5);
    const int Cell = listforms_test::FilterCellOf(F, "VAL");
    t::click(*F.GFilter, F.GFilter->cellRect(listforms_test::FilterCellOf(F, "DEN"), 0).center());
    t::click(*F.GFilter, F.GFilter->cellRect(Cell, 0).center());
    ui::InplaceEdit* E = F.GFilter->inplaceEditor();
    ASSERT_NE(E, nullptr);
    EXPECT_TRUE(E->visible());
    EXPECT_EQ(F.activeControl(), E);
    EXPECT_EQ(E->text(), "<=50");
    EXPECT_EQ(E->selStart(), 4);
    EXPECT_EQ(E->selLength(), 0);
    Render(F, "list_form_filter_cell_reopened");
    t::key(*F.activeControl(), ui::VK_BACK);
    t::key(*F.activeControl(), ui::VK_BACK);
    t::typeText(*F.activeControl(), "3");
    t::typeText(*F.activeControl(), "0");
    t::key(*F.activeControl(), ui::VK_RETURN);
    t::pump(2);
    EXPECT_EQ(F.GFilter->cells(Cell, 0), "<=30");
    EXPECT_EQ(V->recordCount(), 3);
  });
}

// A filter row much narrower than its grid (here a wide button beside it) still shows the cell the user tabs to,
// and stands over the grid's columns again when the user tabs back to the first cell.
TEST_F(ListForms, TabbingAlongANarrowFilterRowKeepsTheEditedCellInView) {
  Show([&](TKalvSForm& F) {
    t::pump(3);
    F.BSearch->setWidth(F.Grid->width() * 2 / 3);
    t::pump(3);
    ASSERT_LT(F.GFilter->width() * 2, F.Grid->width());
    const int First = F.GFilter->fixedCols(), Last = F.GFilter->colCount() - 1;
    t::click(*F.GFilter, F.GFilter->cellRect(First, 0).center());
    for (int c = First + 1; c <= Last; ++c) {
      t::key(*F.activeControl(), ui::VK_TAB);
      t::pump(1);
      ASSERT_EQ(F.GFilter->col(), c);
      ui::InplaceEdit* E = F.GFilter->inplaceEditor();
      ASSERT_NE(E, nullptr);
      EXPECT_TRUE(E->visible()) << c;
      EXPECT_EQ(F.activeControl(), E) << c;
      const int Shown = std::min(E->left() + E->width(), F.GFilter->clientWidth()) - std::max(E->left(), 0);
      EXPECT_GE(Shown * 2, E->width()) << "cell " << c << " out of view";
    }
    Render(F, "list_form_narrow_filter_row_last_cell");
    for (int c = Last - 1; c >= First; --c) t::key(*F.activeControl(), ui::VK_TAB, ui::ssShift);
    t::pump(1);
    EXPECT_EQ(F.GFilter->col(), First);
    EXPECT_EQ(F.GFilter->leftCol() - F.GFilter->fixedCols(), F.Grid->leftCol() - F.Grid->fixedCols());
    t::typeText(*F.activeControl(), "7");
    t::key(*F.activeControl(), ui::VK_RETURN);
    t::pump(2);
    EXPECT_EQ(V->recordCount(), 3);  // 7, 17, 27
  });
}

// The test program runs in its own fresh folder: the settings a list saves when it closes land there, never in the
// build tree, and no later run finds them.
TEST_F(ListForms, SettingsSavedOnClosingLandInTheProgramsOwnFolder) {
  namespace fs = std::filesystem;
  Show([](TKalvSForm&) {});
  const fs::path Here = fs::current_path();
  EXPECT_EQ(Here, fs::canonical(pf::os::programDir()));
  EXPECT_EQ(Here.parent_path(), fs::canonical(fs::temp_directory_path()));
  EXPECT_TRUE(fs::exists(Here / "ModT_vT"));
}
