// A form description naming the standard controls and menus builds them with their properties.
#include <pf/rtl/streaming.h>
#include <pf/ui/comctrls.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/menus.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;

TEST(Description, StandardControlsAndMenusAreRead) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  pf::rtl::readDescription(*f, R"(object LoginForm: TForm
  ClientWidth = 300
  ClientHeight = 200
  object PBack: TPanel
    Align = alClient
    BevelOuter = bvNone
    object LUser: TLabel
      Left = 8
      Top = 8
      Caption = '&User'
      FocusControl = EUser
    end
    object EUser: TEdit
      Left = 60
      Top = 8
      MaxLength = 30
      CharCase = ecUpperCase
    end
    object EPass: TEdit
      Left = 60
      Top = 40
      PasswordChar = '*'
    end
    object BOk: TButton
      Left = 60
      Top = 80
      Caption = 'OK'
      Default = True
      ModalResult = mrOk
    end
    object CServer: TComboBox
      Left = 60
      Top = 120
      Style = csDropDownList
      Items.Strings = (
        'Oracle'
        'PostgreSQL')
    end
    object gauge: TGauge
      Left = 20
      Top = 160
      Width = 200
      Height = 5
      BorderStyle = bsNone
      ShowText = False
      ForeColor = 7455119
    end
  end
  object PopupMenu1: TPopupMenu
    object Adaug1: TMenuItem
      Caption = '&Adaug'
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object Iesire1: TMenuItem
      Caption = 'I&esire'
    end
  end
end
)");
  auto* label = dynamic_cast<Label*>(f->findComponent("LUser"));
  auto* user = dynamic_cast<Edit*>(f->findComponent("EUser"));
  auto* pass = dynamic_cast<Edit*>(f->findComponent("EPass"));
  auto* ok = dynamic_cast<Button*>(f->findComponent("BOk"));
  auto* server = dynamic_cast<ComboBox*>(f->findComponent("CServer"));
  auto* gauge = dynamic_cast<Gauge*>(f->findComponent("gauge"));
  auto* menu = dynamic_cast<PopupMenu*>(f->findComponent("PopupMenu1"));
  ASSERT_TRUE(label && user && pass && ok && server && gauge && menu);
  EXPECT_EQ(label->focusControl(), user);
  EXPECT_EQ(user->parent(), f->findComponent("PBack"));
  EXPECT_EQ(user->maxLength(), 30);
  EXPECT_EQ(user->charCase(), ecUpperCase);
  EXPECT_EQ(pass->passwordChar(), U'*');
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->modalResult(), mrOk);
  EXPECT_EQ(server->style(), csDropDownList);
  EXPECT_EQ(server->items().count(), 2);
  EXPECT_EQ(gauge->foreColor(), static_cast<Color>(7455119));
  ASSERT_EQ(menu->items().count(), 3);
  EXPECT_TRUE(menu->items().items(1)->isLine());
  EXPECT_EQ(menu->findItemByName("Iesire1"), menu->items().items(2));
}
