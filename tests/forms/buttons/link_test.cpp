// Panels and forms create the framework's buttons once the buttons are linked in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework_main.h"

#include "forms/KalvActives.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
#include "forms/KalvTitle.h"
#include "services/KalvMultiLangDlgForms.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;

TEST(ButtonsLink, FactoryMakesTouchButtonsOfTheKind) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  pf::ui::Button* b = CreateKalvButton(form.get(), mkOK);
  auto* touch = dynamic_cast<TKalvTouchButton*>(b);
  ASSERT_NE(touch, nullptr);
  EXPECT_EQ(touch->caption(), "O&K");
  EXPECT_EQ(touch->modalResult(), pf::ui::mrOk);
  pf::ui::Button* login = CreateKalvButton(form.get(), mkLoginUser);  // a kind without a table row
  EXPECT_EQ(dynamic_cast<TKalvTouchButton*>(login)->Kind(), mkLoginUser);
}

TEST(ButtonsLink, NewBackgroundSnapshotMarksTheGlassButtonsOnIt) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  form->setBounds(0, 0, 400, 300);
  auto* strip = new TKalvTransparentPanel(form.get());
  strip->setParent(form.get());
  strip->setBounds(0, 0, 120, 200);
  auto* onStrip = new kvz::TKalvGlassButton(form.get());
  onStrip->setParent(strip);
  auto* elsewhere = new kvz::TKalvGlassButton(form.get());
  elsewhere->setParent(form.get());
  onStrip->ForceRedraw = elsewhere->ForceRedraw = false;
  strip->CaptureBackground();
  EXPECT_TRUE(onStrip->ForceRedraw);
  EXPECT_FALSE(elsewhere->ForceRedraw);
}

TEST(ButtonsLink, FrameworkPanelsArePlatformPanels) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  auto* painted = new TKalvPaintedPanel(form.get());
  auto* plain = new TKalvPanel(form.get());
  auto* label = new pf::ui::Label(form.get());
  EXPECT_TRUE(pf::ui::isPanel(painted));
  EXPECT_TRUE(pf::ui::isPanel(plain));
  EXPECT_FALSE(pf::ui::isPanel(label));
  EXPECT_EQ(plain->bevelOuter(), pf::ui::bvNone);  // the framework's default, not the platform's raised bevel
  // A framework button on a painted panel takes the panel's colour.
  painted->setParent(form.get());
  painted->setColor(0x2B5F8A);
  auto* b = new kvz::TKalvNiceButton(form.get());
  b->setParent(painted);
  EXPECT_EQ(static_cast<TColor>(kvz::BackdropColor(b, 0)), 0x2B5F8A);
}

TEST(ButtonsLink, ToolbarsExportTheirButtons) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  auto* bar = new TKalvBtnToolbar(form.get());
  auto* b = new TKalvButton(bar, mkSave);
  b->setParent(bar);
  TKalvButtonList list;
  ASSERT_TRUE(KalvFormControlHooks().ExportToolbarButtons(bar, list));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetButton(0), b);
  TKalvButtonList none;
  EXPECT_FALSE(KalvFormControlHooks().ExportToolbarButtons(form.get(), none));
  KalvFormControlHooks().ClearColorButton(b);
  EXPECT_FALSE(b->IsColorButton);
}

// The input dialogs after the buttons are linked in: the framework's message form with its buttons, OK by a click,
// and a white title strip over a form of Tag 1234.
TEST(ButtonsLink, InputDialogsWearTheFrameworksButtons) {
  struct Case {
    int tag;
    bool light;  // a white title strip with black text
  } cases[] = {{0, false}, {1234, true}};
  for (const Case& c : cases) {
    std::unique_ptr<pf::ui::Form> under(pf::ui::Form::createNew(nullptr));
    under->setTag(c.tag);
    under->setBounds(0, 0, 300, 200);
    under->show();
    under->setFocus();
    bool nice = false, light = false, messageForm = false;
    pf::ui::test::onNextModal([&](pf::ui::Form& f) {
      pf::ui::Button *ok = nullptr, *cancel = nullptr;
      pf::ui::Edit* edit = nullptr;
      // The prompt's panel belongs to the caller: its edit is found among the shown controls.
      std::function<void(pf::ui::WinControl&)> walk = [&](pf::ui::WinControl& w) {
        for (pf::ui::Control* k : w.controlList()) {
          if (auto* b = dynamic_cast<pf::ui::Button*>(k)) (b->modalResult() == pf::ui::mrOk ? ok : cancel) = b;
          if (auto* e = dynamic_cast<pf::ui::Edit*>(k); e && !edit) edit = e;
          if (auto* c = dynamic_cast<pf::ui::WinControl*>(k)) walk(*c);
        }
      };
      walk(f);
      nice = dynamic_cast<TKalvNiceButton*>(ok) && dynamic_cast<TKalvNiceButton*>(cancel);
      if (auto* m = dynamic_cast<TKalvMessageForm*>(&f)) {
        messageForm = true;
        TKalvTitleBar& strip = *m->TitleBar();
        light = strip.StartColor() == 0xFFFFFF && strip.EndColor() == 0xFFFFFF && strip.TitleColor() == 0x000000;
        // The caption reads on the strip.
        const pf::rtl::Rect r = kvz::testing::RectIn(strip, f);
        EXPECT_GE(kvz::testing::TextContrast(f, pf::rtl::Rect(r.left, r.top, r.left + r.width() / 2, r.bottom)), 4.5);
      }
      auto bmp = pf::ui::test::renderToBitmap(f);
      // The prompt's field keeps the light colours of the light dialog in every mode.
      if (edit) {
        const pf::rtl::Rect e = kvz::testing::RectIn(*edit, f);
        const int ox = (bmp->width() - f.clientWidth()) / 2, oy = bmp->height() - f.clientHeight() - ox;
        const pf::rtl::Color inside = pf::ui::test::pixel(*bmp, e.right + ox - 6, e.top + oy + e.height() / 2);
        EXPECT_GT(GetContrastRatio(inside, 0), GetContrastRatio(inside, 0xFFFFFF)) << std::hex << inside;
      }
      pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("forms") + "/input_dialog_tag" +
                                      std::to_string(c.tag) + "_" + GetThemeModeName(ThemeMode) + ".png");
      if (!ok || !edit) {
        f.setModalResult(pf::ui::mrCancel);
        return;
      }
      edit->setFocus();
      pf::ui::test::typeText(*edit, "abc");
      pf::ui::test::click(*ok, pf::ui::test::centre(*ok));
      if (f.modalResult() == pf::ui::mrNone) f.setModalResult(pf::ui::mrCancel);
    });
    std::string value;
    EXPECT_TRUE(InputTextDlg("Nume", "Numele", value, false, false)) << c.tag;
    EXPECT_EQ(value, "abc") << c.tag;
    EXPECT_TRUE(nice) << c.tag;
    EXPECT_TRUE(messageForm) << c.tag;
    EXPECT_EQ(light, c.light) << c.tag;
  }
}

// Every input dialog, and the "Valoare eronata" refusal of a number out of range, read in the mode the start-up
// read: each enabled label and button caption at 4.5:1 on what lies behind it.
TEST(ButtonsLink, InputDialogsEveryKindReads) {
  const std::string mode = GetThemeModeName(ThemeMode);
  int shown = 0;
  auto look = [&](const std::string& name) {
    return [&shown, name, mode](pf::ui::Form& f) {
      pf::ui::test::pump();
      auto bmp = pf::ui::test::renderToBitmap(f);
      const int ox = (bmp->width() - f.clientWidth()) / 2, oy = bmp->height() - f.clientHeight() - ox;
      pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("forms") + "/input_" + name + "_" + mode + ".png");
      for (const auto& bad : kvz::testing::UnreadableCaptions(*bmp, f, {ox, oy}))
        ADD_FAILURE() << mode << " " << name << ": " << bad;
      ++shown;
      f.setModalResult(pf::ui::mrCancel);
    };
  };
  std::int32_t number = 5;
  pf::ui::test::onNextModal(look("integer"));
  EXPECT_FALSE(InputIntegerDlg("Numar", "Cantitate", number, 1, 10));
  std::string secret;
  pf::ui::test::onNextModal(look("password"));
  EXPECT_FALSE(InputTextDlg("Parola", "Parola noua", secret, true, false));
  EXPECT_EQ(shown, 2);
}

// The designer's marks on a tree and a list box: the selected tree is sized by a drag on its corner and its eight
// handles follow; the list box hidden by the user carries the "!" marker, which reads on its yellow.
TEST(ButtonsLink, DesignMarksOnTreeAndListBox) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  form->setBounds(0, 0, 380, 240);
  auto* tree = new TKalvTreeView(form.get());
  tree->setName("oTree");
  tree->setParent(form.get());
  tree->setBounds(30, 30, 140, 120);
  for (const char* n : {"Parteneri", "Articole", "Rapoarte"}) tree->items().add(nullptr, n);
  auto* list = new TKalvActiveListBox(form.get());
  list->setName("oList");
  list->setParent(form.get());
  list->setBounds(220, 30, 120, 120);
  for (const char* n : {"Unu", "Doi", "Trei"}) list->items().add(n);
  form->show();
  g_DesignMode = g_SingleSelect = true;
  tree->SetSelectat(true);
  list->SetInvisible(true);
  pf::ui::test::pump();
  // A drag from the tree's bottom-right resize zone, clear of the corner handle.
  const pf::rtl::Point from{tree->width() - 8, tree->height() - 6};
  pf::ui::test::press(*tree, from);
  const pf::rtl::Point to = form->screenToClient(tree->clientToScreen({from.x + 30, from.y + 20}));
  pf::ui::test::moveMouse(*form, to);
  pf::ui::test::release(*form, to);
  pf::ui::test::pump();
  EXPECT_EQ(tree->width(), 170);
  EXPECT_EQ(tree->height(), 140);
  int handles = 0;
  pf::ui::Control* corner = nullptr;
  pf::ui::Control* marker = nullptr;
  for (pf::ui::Control* k : form->controlList()) {
    if (k->tag() != MarkPanelTag || !k->visible()) continue;
    if (k->name() == "oListPInvisible") marker = k;
    if (k->name().rfind("oTreePSelector", 0) == 0) ++handles;
    if (k->left() == tree->left() + tree->width() - SelectorHalfSize &&
        k->top() == tree->top() + tree->height() - SelectorHalfSize)
      corner = k;
  }
  EXPECT_EQ(handles, 8);
  ASSERT_NE(corner, nullptr) << "the corner handle follows the new size";
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->left(), list->left() - 2);
  auto bmp = pf::ui::test::renderToBitmap(*form);
  const int ox = (bmp->width() - form->clientWidth()) / 2, oy = bmp->height() - form->clientHeight() - ox;
  pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("forms") + "/design_marks_" +
                                  GetThemeModeName(ThemeMode) + ".png");
  EXPECT_EQ(pf::ui::test::pixel(*bmp, corner->left() + ox + 4, corner->top() + oy + 4), 0x0000FFu);
  const pf::rtl::Rect m = kvz::testing::RectIn(*marker, *form).offset(ox, oy);
  EXPECT_GE(kvz::testing::PartContrast(*bmp, pf::rtl::Rect(m.left + 2, m.top + 2, m.right - 2, m.bottom - 2)), 4.5);
  tree->SetSelectat(false);
  list->SetInvisible(false);
  g_DesignMode = g_SingleSelect = false;
  for (pf::ui::Control* k : form->controlList()) EXPECT_NE(k->tag(), MarkPanelTag) << k->name();
}

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
