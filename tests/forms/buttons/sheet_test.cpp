// Sheets of every button kind and every control state, written as PNG files to look at.
#include <gtest/gtest.h>

#include <memory>

#include "forms/KalvActives.h"
#include "pf/ui/testing.h"
#include "tests/support/test_output.h"

using namespace kvz;
namespace t = pf::ui::test;

// Draws one touch button per kind in a single picture. The kinds are reached by casting each
// integer from 0 below KalvButtonKindCount, so the enum must run without gaps from 0, and a new
// kind gets its cell here without an edit. Only the saving is asserted; the look is for the eye.
TEST(Sheets, EveryButtonKind) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  const int cols = 25, cw = 72, ch = 56;
  // Rounds up, so a last row that is not full still gets its height: 25 kinds give 49 / 25 = 1
  // row, 26 kinds give 50 / 25 = 2.
  int rows = (KalvButtonKindCount + cols - 1) / cols;
  form->setBounds(0, 0, cols * cw, rows * ch);
  form->setColor(0xF3F1EE);
  for (int k = 0; k < KalvButtonKindCount; ++k) {
    auto* b = new TKalvTouchButton(form.get());
    b->setParent(form.get());
    // Cells fill row by row with a margin of 2 on each side. Kind 27 lands in column 2, row 1: its
    // button starts at (146, 58) and measures 68 by 52.
    b->setBounds((k % cols) * cw + 2, (k / cols) * ch + 2, cw - 4, ch - 4);
    b->SetKind(TKalvButtonKind(k));
    b->SetButtonLayout(blGlyphTop);
    b->font().setStyle(0);
    b->font().setHeight(-9);
    // Drops the first two characters of the kind's name and keeps at most nine of the rest, to fit
    // the narrow cell. A name shorter than two characters would make substr throw.
    b->SetCaption(std::string(ButtonKindName(TKalvButtonKind(k))).substr(2, 9));
  }
  form->show();
  auto bmp = t::renderToBitmap(*form);
  ASSERT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("forms-buttons") + "/button_kinds.png"));
}

// Stacks rows of controls on one form, with y as the running top of the current row. Every row
// must advance y by more than its tallest control, or rows overlap in the picture.
TEST(Sheets, EveryControlState) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  form->setBounds(0, 0, 900, 640);
  form->setColor(0xF3F1EE);
  auto place = [&](pf::ui::Control* c, int x, int y, int w, int h) {
    c->setParent(form.get());
    c->setBounds(x, y, w, h);
  };
  // Row per button class: normal, lighted, pressed, focused/default, disabled.
  int y = 8;
  // The grid starts at y 8 and takes 4 rows of 50, so the row of single buttons below it starts at
  // 208.
  for (int cls = 0; cls < 4; ++cls, y += 50) {
    for (int s = 0; s < 5; ++s) {
      pf::ui::Control* c = nullptr;
      if (cls == 0) {
        // The plain button has its own way into the pressed state, a field. Nothing lights it
        // here, so its second column is set up exactly like its first.
        auto* b = new TKalvButton(form.get(), s == 4 ? mkCancel : mkOK);
        b->SetLightButton(false);
        b->ForcedDown = s == 2;
        b->setDefault(s == 3);
        c = b;
      } else {
        // The cast gives the inner conditional the common type TKalvNiceButton*, to which the
        // glass button's pointer then converts; the shared state calls below work through that
        // base.
        TKalvNiceButton* b = cls == 1 ? new TKalvNiceButton(form.get(), mkSave)
                             : cls == 2 ? static_cast<TKalvNiceButton*>(new TKalvTouchButton(form.get(), mkOK))
                                        : new TKalvGlassButton(form.get(), mkCancel);
        // The downcast holds because cls 3 is the one branch that creates a glass button.
        if (cls == 3) static_cast<TKalvGlassButton*>(b)->SetTipBulina(1);
        b->SetLighted(s == 1);
        if (s == 2) b->SetForcedDown(true);
        b->setDefault(s == 3);
        c = b;
      }
      place(c, 8 + s * 170, y, 150, 40);
      if (s == 4) c->setEnabled(false);
    }
  }
  auto* nav = new TKalvGlassButton(form.get(), mkOK);
  nav->IsNavBtn = true;
  place(nav, 8, y, 150, 40);
  auto* small = new TKalvGlassButton(form.get(), mkNext);
  small->IsNavSmall = true;
  small->setCaption("");
  // A button 24 high, set 8 lower, sits in the middle of a row 40 high.
  place(small, 170, y + 8, 24, 24);
  auto* drop = new TKalvTouchButton(form.get(), mkFind);
  drop->setTag(-9990);
  drop->SetCaption("Cauta#mai departe");
  place(drop, 210, y, 150, 40);
  auto* badge = new TKalvTouchButton(form.get(), mkPrint);
  badge->SetNumGlyphs(3);
  badge->SetTipBulina(1);
  place(badge, 380, y, 150, 40);
  auto* chevron = new TKalvTouchButton(form.get());
  chevron->FlatChevron = true;
  place(chevron, 550, y, 30, 40);
  auto* speed = new TKalvNiceSpeedButton(form.get());
  speed->setCaption("Single#select");
  place(speed, 600, y, 90, 40);
  y += 56;
  // Check boxes and radio buttons in every state.
  const pf::ui::CheckBoxState states[3] = {pf::ui::cbUnchecked, pf::ui::cbChecked, pf::ui::cbGrayed};
  // The index carries two choices: i % 3 picks the check state and i >= 3 disables the box. Box 4
  // is therefore checked and disabled, at x 568.
  for (int i = 0; i < 6; ++i) {
    auto* cb = new TKalvActiveCheckBox(form.get());
    cb->setCaption(i < 3 ? "&Optiune" : "Dezactivat");
    cb->SetAllowGrayed(true);
    cb->SetState(states[i % 3]);
    place(cb, 8 + i * 140, y, 130, 18);
    if (i >= 3) cb->setEnabled(false);
  }
  y += 28;
  for (int i = 0; i < 4; ++i) {
    auto* rb = new TKalvRadioButton(form.get());
    rb->setCaption("&Radio");
    place(rb, 8 + i * 140, y, 130, 17);
    if (i == 1 || i == 3) rb->SetChecked(true);
    if (i >= 2) rb->setEnabled(false);
  }
  y += 28;
  auto* group = new TKalvRadioGroup(form.get());
  place(group, 8, y, 300, 60);
  group->SetColumns(2);
  for (auto s : {"Oracle", "PostgreSQL", "Fisier", "Arhiva"}) group->Items().add(s);
  // The index is set after the items are added, since 1 has to name an existing item, here
  // "PostgreSQL".
  group->SetItemIndex(1);
  auto* label = new TKalvActiveLabel(form.get());
  place(label, 330, y, 10, 10);
  label->SetIsFormated(true);
  label->setCaption("Coloana $5@9 Denumire ~=~@11 $1valoare\r%umbra%  ^12mare");
  auto* info = new TKalvFmtLabel(form.get());
  place(info, 600, y, 10, 10);
  info->setCaption("@0[Move selectate: @6Ctrl+Sageti@0]\r$2@12Bold blue");
  y += 80;
  auto* lab = new TKalvActiveLabel(form.get());
  lab->setCaption("&Utilizator");
  place(lab, 8, y, 80, 20);
  auto* edit = new TKalvActiveEdit(form.get());
  place(edit, 90, y, 150, 24);
  edit->setText("admin");
  edit->SetAssocLabel(lab);
  auto* pass = new TKalvActiveEdit(form.get());
  place(pass, 260, y, 150, 24);
  pass->setPasswordChar(U'*');
  pass->setText("secret");
  auto* combo = new TKalvActiveCombo(form.get());
  place(combo, 430, y, 150, 24);
  combo->items().add("Oracle");
  combo->setItemIndex(0);
  auto* memo = new TKalvActiveMemo(form.get());
  place(memo, 600, y, 200, 60);
  memo->setText("Linia 1\nLinia 2");
  y += 70;
  auto* tree = new TKalvTreeView(form.get());
  place(tree, 8, y, 250, 120);
  auto* root = tree->items().add(nullptr, "Server");
  tree->items().addChild(root, "Tablespace");
  auto* sel = tree->items().addChild(root, "Utilizatori");
  // A collapsed root would hide both children, the selected one among them.
  root->setExpanded(true);
  tree->setSelected(sel);
  auto* list = new TKalvActiveListBox(form.get());
  place(list, 280, y, 200, 120);
  for (auto s : {"unu", "doi", "trei"}) list->items().add(s);
  list->setItemIndex(1);
  form->show();
  // Focus goes to the edit once the form is shown and before the rendering, so that the picture
  // has one focused field.
  edit->setFocus();
  t::renderToBitmap(*form);  // labels grow to their text at their first paint
  auto bmp = t::renderToBitmap(*form);
  ASSERT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("forms-buttons") + "/control_states.png"));
}
