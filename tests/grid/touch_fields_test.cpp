// Touch mode on a form's plain edit, memo and combo: the user's touch opens the on-screen keyboard over the field,
// the keys typed there land in the field, a confirmed edit acts on the form as Enter, a cancelled one keeps the old
// text, and the memo and combo wear the touch tint while the keyboard is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/KalvActives.h"
#include "grid/KalvAlphaKeysForm.h"
#include "pad_keys.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

constexpr TColor kTint = 0x80C27C;

// A shown form with one field of each kind, touch mode on as a host program sets it; undone afterwards.
struct TouchForm {
  TouchForm() {
    form.reset(ui::Form::createNew(nullptr));
    form->setBounds(100, 100, 360, 260);
    form->setKeyPreview(true);
    form->onKeyPress = [this](pf::rtl::Component*, char32_t& ch) { formKeys.push_back(ch); };
    edit = new TKalvActiveEdit(form.get());
    edit->setParent(form.get());
    edit->setBounds(20, 20, 150, 21);
    edit->setText("ab");
    memo = new TKalvActiveMemo(form.get());
    memo->setParent(form.get());
    memo->setBounds(20, 60, 200, 60);
    memo->setText("note");
    combo = new TKalvActiveCombo(form.get());
    combo->setParent(form.get());
    combo->setBounds(20, 140, 150, 21);
    combo->setText("x");
    form->show();
    ui::test::pump(5);
    g_TouchMode = true;
  }
  ~TouchForm() {
    g_TouchMode = false;
    ui::test::clearModalScripts();
  }
  std::unique_ptr<ui::Form> form;
  TKalvActiveEdit* edit = nullptr;
  TKalvActiveMemo* memo = nullptr;
  TKalvActiveCombo* combo = nullptr;
  std::vector<char32_t> formKeys;
};

TEST(FieldTouch, AnEditTypesOnTheKeyboardAndAConfirmedOneIsTheFormsEnter) {
  struct Case {
    const char* name;
    const char* closingKey;
    const char* text;
    bool enter;
  };
  const Case cases[] = {
      {"confirmed", "KEnter", "abc", true},
      {"cancelled", "KEsc", "ab", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchForm f;
    bool shown = false;
    ui::test::onNextModal([&](ui::Form& form) {
      auto& pad = dynamic_cast<TFrmAlphaKeys&>(form);
      shown = true;
      EXPECT_EQ(f.edit->parent(), pad.PBuffer) << "the edit types in the keyboard's typing area";
      PressPadKey(pad, "Kc");
      PressPadKey(pad, c.closingKey);
    });
    ui::test::click(*f.edit, ui::test::centre(*f.edit));
    ui::test::pump(2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(f.edit->parent(), f.form.get());
    EXPECT_EQ(f.edit->text(), c.text);
    const bool formSawEnter = std::find(f.formKeys.begin(), f.formKeys.end(), U'\r') != f.formKeys.end();
    EXPECT_EQ(formSawEnter, c.enter);
    EXPECT_TRUE(f.edit->focused());
  }
}

TEST(FieldTouch, AReadOnlyEditOrOneOutsideTouchModeOpensNothing) {
  TouchForm f;
  bool shown = false;
  ui::test::onNextModal([&](ui::Form& form) {
    shown = true;
    form.setModalResult(ui::mrCancel);
  });
  f.edit->setReadOnly(true);
  ui::test::click(*f.edit, ui::test::centre(*f.edit));
  ui::test::pump(2);
  EXPECT_FALSE(shown);
  f.edit->setReadOnly(false);
  g_TouchMode = false;
  ui::test::click(*f.edit, ui::test::centre(*f.edit));
  ui::test::pump(2);
  EXPECT_FALSE(shown);
}

TEST(FieldTouch, TheMemoAndTheComboWearTheTintWhileTheKeyboardEditsThem) {
  TouchForm f;
  struct Case {
    ui::WinControl* field;
    bool typesInPlace;
    bool opensOnPress;
  };
  const Case cases[] = {{f.memo, true, false}, {f.combo, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field->className());
    const std::string old = c.field->text();
    const TColor before = c.field->color();
    TColor during = 0;
    int shown = 0;
    ui::test::onNextModal([&](ui::Form& form) {
      auto& pad = dynamic_cast<TFrmAlphaKeys&>(form);
      ++shown;
      during = c.field->color();
      PressPadKey(pad, "Kz");
      PressPadKey(pad, "KEnter");
    });
    // A second keyboard would be the same touch delivered again: it closes at once and is counted.
    ui::test::onNextModal([&](ui::Form& form) {
      ++shown;
      form.setModalResult(ui::mrCancel);
    });
    ui::test::press(*c.field, ui::test::centre(*c.field));
    EXPECT_EQ(shown, c.opensOnPress ? 1 : 0) << "the keyboard opens from the touch itself";
    ui::test::release(*c.field, ui::test::centre(*c.field));
    ui::test::pump(2);
    ui::test::clearModalScripts();
    EXPECT_EQ(shown, 1) << "one touch, one keyboard";
    EXPECT_EQ(during, kTint);
    EXPECT_EQ(c.field->color(), before);
    if (c.typesInPlace) {
      EXPECT_EQ(c.field->text().size(), old.size() + 1);
      EXPECT_NE(c.field->text().find('z'), std::string::npos) << c.field->text();
    }
    EXPECT_TRUE(f.formKeys.empty()) << "only the edit's keyboard answers as Enter";
  }
  EXPECT_FALSE(f.combo->droppedDown()) << "the touch opened the keyboard, not the list";
}

}  // namespace
