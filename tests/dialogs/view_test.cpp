/*
 * Checks the version viewer: the edition words, the portal address from the settings file, and the
 * dialog as it looks and closes for several kinds of message. Showing the dialog blocks until it
 * is closed, so each dialog test first hands onNextModal a callback that inspects the open form
 * and then closes it by a key, a click or a modal result. Values needed later are copied out of
 * the callback, and the call's result is checked after it returns.
 */
#include <gtest/gtest.h>

#include "data/KalvDBCtrl32Global.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvView.h"
#include "pf/ui/testing.h"
#include "temp_program_folder.h"
#include "test_output.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;

namespace {

TEST(VersionViewer, EditionWordsAndThePortalSetting) {
  const std::pair<int, const char*> words[] = {{1, "Vendrasol"}, {2, "Sornavel"}, {3, "Quellimar"}, {4, "Tobrandi"},
                                               {5, "Velunastro"}, {6, "Gorvintel"}, {7, "Habrucet"}, {8, "Vendrasol"}};
  for (const auto& [code, word] : words) EXPECT_EQ(EditionWord(code), word) << code;
  TempProgramFolder folder;
  // The first call finds no settings file and gives the default. The second must see the file
  // written in between, so the address cannot be remembered from the first; its closing slash is
  // cut off.
  EXPECT_EQ(PortalAddress(), "https://www.example.com/kalvorbin");
  folder.write("Defaults.Ini", "[PORTAL]\nAddress=https://intern.example/portal/\n");
  EXPECT_EQ(PortalAddress(), "https://intern.example/portal");
}

TEST(VersionViewer, AnEmptyMessageKeepsTheDesignTextAndKindZeroHasNoPanel) {
  std::string text;
  // Both flags start with the opposite of what is expected, so the test also fails if the callback
  // never runs.
  bool panel = true, ok = true;
  std::string edition;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TKalvViewFrm&>(form);
    text = f.InfoText->text();
    panel = f.PNotificari->visible();
    ok = f.POk->visible();
    edition = f.LVer->caption();
    EXPECT_EQ(f.tag(), 99);
    EXPECT_EQ(g_KalvViewFrm, &f);
    // Esc where the focus is (the close button).
    ui::WinControl* focus = f.activeControl();
    t::key(focus ? *focus : f, ui::VK_ESCAPE);
  });
  EXPECT_EQ(ShowInfoVer("", "Utilizatori activi", "", 0, 99), ui::mrCancel);
  EXPECT_EQ(text, "Pentru a vizualiza modificarile din versiunea curenta puteti accesa link-ul de mai sus.");
  EXPECT_FALSE(panel);
  EXPECT_FALSE(ok);
  EXPECT_EQ(edition, "Vendrasol ");
  EXPECT_EQ(g_KalvViewFrm, nullptr);
}

TEST(VersionViewer, AWarningCanBeIgnoredWithOkThroughTheDataLayersRoute) {
  ASSERT_TRUE(g_DataServices.ShowInfoVer);
  t::onNextModal([](ui::Form& form) {
    auto& f = static_cast<TKalvViewFrm&>(form);
    EXPECT_TRUE(f.POk->visible());
    EXPECT_EQ(f.BOK->Caption(), "Ignora#atentionarea");
    // the two-line caption has the strip's whole height
    EXPECT_EQ(f.BOK->height(), f.PTitle->height());
    EXPECT_EQ(f.BClose->height(), f.PTitle->height());
    EXPECT_EQ(f.InfoText->text(), "Linia 3 are pret 0");
    EXPECT_FALSE(f.PNotificari->visible());  // no page for a warning
    auto png = t::renderToBitmap(f);
    t::savePng(*png, kvz::testing::testOutputDir("dialogs") + "version_viewer_warning.png");
    t::click(*f.BOK, t::centre(*f.BOK));
  });
  EXPECT_EQ(DataShowInfoVer("Linia 3 are pret 0", "Warning!", "", 2, 0), ui::mrOk);
}

TEST(VersionViewer, APageWithoutAnEngineLeavesThePanelHidden) {
  t::onNextModal([](ui::Form& form) {
    auto& f = static_cast<TKalvViewFrm&>(form);
    EXPECT_FALSE(f.WebBrowser->hasWebView());
    EXPECT_FALSE(f.PNotificari->visible());
    EXPECT_FALSE(f.Split->visible());
    EXPECT_EQ(f.LUrl->caption(), "");
    // Nothing else closes the dialog here; without a modal result ShowInfoVer would not return.
    f.setModalResult(ui::mrCancel);
  });
  ShowInfoVer("Mesaj", "Notificare", "https://example.invalid/", 3, 0);
}

}  // namespace
