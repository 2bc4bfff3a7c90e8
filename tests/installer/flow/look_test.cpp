// The installer's window and its dialogs as they look in the mode the start-up read (Normal, Light or Dark): the
// logo, the title band's caption, the theme switch, the Start button, the layout of the maximised window, and the
// fields of the light dialogs. Run once per mode (the mode comes from KVZ_THEME at start-up).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "installer/InitInstall.h"
#include "installer/MainInstallFrm.h"
#include "installer/PasswConfirmFrm.h"
#include "pf/os/folders.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvHolderForm.h"
#include "services/Texte.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"

namespace fs = std::filesystem;
namespace ui = pf::ui;
using kvz::testing::PartContrast;
using pf::rtl::Rect;

namespace {

struct InstallerLook : ::testing::Test {
  void SetUp() override {
    CreateTextModules();
    dir = fs::temp_directory_path() / ("kvz-instlook-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    pf::os::setProgramDir(dir.string() + "/");
    pf::os::setDataDir(dir.string() + "/");
  }
  void TearDown() override {
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(dir);
  }
  std::string Png(const std::string& name) const {
    return kvz::testing::testOutputDir("installer") + "/" + name + "_" + kvz::GetThemeModeName(kvz::ThemeMode) +
           ".png";
  }
  fs::path dir;
};

}  // namespace

TEST_F(InstallerLook, TheMainWindowReadsAndKeepsItsContentTogether) {
  g_PostgreSQL = true;
  std::unique_ptr<TFrmMainInstall> main(new TFrmMainInstall(nullptr));
  FrmMainInstall = main.get();
  ui::application().setMainForm(main.get());
  main->show();
  main->setBounds(0, 0, 1400, 900);
  ui::test::pump();
  auto bmp = ui::test::renderToBitmap(*main);
  ASSERT_TRUE(bmp);
  ui::test::savePng(*bmp, Png("main_window"));
  // The client area's place in the picture: under the title band, inside the margin.
  const int ox = (bmp->width() - main->clientWidth()) / 2, oy = bmp->height() - main->clientHeight() - ox;
  ASSERT_GT(oy, 30);
  // The logo stands out from the band; the band names the window.
  const int logo = main->LeftLogoWidth();
  ASSERT_GT(logo, 0);
  EXPECT_GE(PartContrast(*bmp, Rect(0, ox, logo - 10, oy)), 3.0);
  EXPECT_GE(PartContrast(*bmp, Rect(logo + 20, ox + 8, logo + 180, oy - 8)), 4.5);
  // The theme switch: each mode's name reads on the switch.
  for (std::uint8_t m = 0; m < 3; ++m) {
    kvz::TKalvRadioButton* rb = main->ThemeRadio(m);
    ASSERT_NE(rb, nullptr);
    Rect r = kvz::testing::RectIn(*rb, *main);
    r = Rect(r.left + ox + 16, r.top + oy, r.right + ox, r.bottom + oy);
    EXPECT_GE(PartContrast(*bmp, r), 4.5) << kvz::GetThemeModeName(m);
  }
  // Start is a button: its face stands out from the window, its word reads on the face.
  {
    ui::Control& start = *main->oBtnInstall;
    Rect r = kvz::testing::RectIn(start, *main);
    const pf::rtl::Color face = ui::test::pixel(*bmp, r.left + ox + start.width() - 8, r.top + oy + start.height() / 2);
    const pf::rtl::Color window = ui::test::pixel(*bmp, r.left + ox - 10, r.top + oy + start.height() / 2);
    EXPECT_GE(kvz::GetContrastRatio(face, window), 1.5);
    EXPECT_GE(PartContrast(*bmp, Rect(r.left + ox + start.width() / 2, r.top + oy + 4, r.right + ox - 4,
                                      r.bottom + oy - 4)),
              4.5);
  }
  // The designed block is centred across the wide window, the server information beside the rest of it.
  const int block = (main->clientWidth() - 900) / 2;
  EXPECT_EQ(main->KalvFmtLabel2->left(), 20 + block);
  EXPECT_EQ(main->oBtnInstall->left(), 40 + block);
  EXPECT_EQ(main->PInfo->left(), 480 + block);
  EXPECT_EQ(main->PInfo->top(), main->oBtnInstall->top());
  ui::application().setMainForm(nullptr);
  main->hide();
  FrmMainInstall = nullptr;
}

TEST_F(InstallerLook, ALightDialogKeepsLightFieldsInEveryMode) {
  TFrmPasswConfirm d(nullptr, nullptr, false, 0);
  d.show();
  // The second field: the first has the focus, and its selected text shows in the selection's colours.
  d.oEdPass2->setText("Parola1");
  ui::test::pump();
  auto bmp = ui::test::renderToBitmap(d);
  ASSERT_TRUE(bmp);
  ui::test::savePng(*bmp, Png("password"));
  const int ox = (bmp->width() - d.clientWidth()) / 2, oy = bmp->height() - d.clientHeight() - ox;
  const Rect field = kvz::testing::RectIn(*d.oEdPass2, d);
  // The field's own background, right of its text, against the form around it.
  const pf::rtl::Color inside = ui::test::pixel(*bmp, field.right + ox - 6, field.top + oy + field.height() / 2);
  const pf::rtl::Color form = kvz::ColorToRGB(d.color());
  const bool lightForm = kvz::GetContrastRatio(form, 0) > kvz::GetContrastRatio(form, 0xFFFFFF);
  const bool lightField = kvz::GetContrastRatio(inside, 0) > kvz::GetContrastRatio(inside, 0xFFFFFF);
  EXPECT_EQ(lightField, lightForm) << std::hex << inside << " in " << form;
  EXPECT_GE(PartContrast(*bmp, Rect(field.left + ox + 2, field.top + oy + 2, field.right + ox - 2,
                                    field.bottom + oy - 2)),
            4.5);
  d.hide();
}

// The message stack is a light window of its own: in the dark mode its memos and search field stay light too.
TEST_F(InstallerLook, TheMessageStackKeepsFieldsInItsOwnColours) {
  g_SettingsFolder = dir.string() + "/";  // the stack's layout file
  ShowMsgHolder();
  ui::test::pump();
  TMsgHolderForm* stack = nullptr;
  for (ui::Form* f : ui::screen().forms())
    if (auto* h = dynamic_cast<TMsgHolderForm*>(f)) stack = h;
  ASSERT_NE(stack, nullptr);
  LogMessageToStack("Informatie :", "Instalare terminata cu succes !");
  ui::test::pump();
  auto bmp = ui::test::renderToBitmap(*stack);
  ASSERT_TRUE(bmp);
  ui::test::savePng(*bmp, Png("message_stack"));
  const int ox = (bmp->width() - stack->clientWidth()) / 2, oy = bmp->height() - stack->clientHeight() - ox;
  const pf::rtl::Color form = kvz::ColorToRGB(stack->color());
  const bool lightForm = kvz::GetContrastRatio(form, 0) > kvz::GetContrastRatio(form, 0xFFFFFF);
  const Rect memo = kvz::testing::RectIn(*stack->MsgMemo, *stack);
  const pf::rtl::Color inside = ui::test::pixel(*bmp, memo.right + ox - 30, memo.bottom + oy - 6);
  const bool lightField = kvz::GetContrastRatio(inside, 0) > kvz::GetContrastRatio(inside, 0xFFFFFF);
  EXPECT_EQ(lightField, lightForm) << std::hex << inside << " in " << form;
  EXPECT_GE(PartContrast(*bmp, Rect(memo.left + ox + 2, memo.top + oy + 2, memo.left + ox + 220, memo.top + oy + 20)),
            4.5);
  // A switch's box is a field too.
  const Rect box = kvz::testing::RectIn(*stack->BTrace, *stack);
  const pf::rtl::Color boxInside = ui::test::pixel(*bmp, box.left + ox + 7, box.top + oy + box.height() / 2);
  EXPECT_EQ(kvz::GetContrastRatio(boxInside, 0) > kvz::GetContrastRatio(boxInside, 0xFFFFFF), lightForm)
      << std::hex << boxInside;
  CloseMsgHolder();
  ui::test::pump();
  g_SettingsFolder.clear();
}
