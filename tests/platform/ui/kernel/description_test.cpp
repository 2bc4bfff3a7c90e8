// Forms built from form descriptions through the class registry.
#include <pf/rtl/classinfo.h>
#include <pf/rtl/exceptions.h>
#include <pf/rtl/streaming.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;

namespace {

class TDescribedForm : public Form {
public:
  explicit TDescribedForm(pf::rtl::Component* owner) : Form(owner) {}
  std::string className() const override { return "TDescribedForm"; }
  int created = 0;
  void formCreate(pf::rtl::Component*) { ++created; }
};

class TUndescribedForm : public Form {
public:
  explicit TUndescribedForm(pf::rtl::Component* owner) : Form(owner) {}
  std::string className() const override { return "TUndescribedForm"; }
};

void registerOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  pf::rtl::registerClass<TDescribedForm, Form>("TDescribedForm").method("formCreate", &TDescribedForm::formCreate);
  pf::rtl::registerClass<TUndescribedForm, Form>("TUndescribedForm");
  pf::rtl::registerDescription(R"(object DescribedForm: TDescribedForm
  Left = 10
  Top = 20
  ClientWidth = 300
  ClientHeight = 200
  BorderStyle = bsNone
  Caption = 'Described'
  Color = clWhite
  KeyPreview = True
  Font.Height = -15
  Font.Style = [fsBold]
  OnCreate = formCreate
  object Top1: TCustomControl
    Height = 40
    Align = alTop
    object Inner: TCustomControl
      Left = 5
      Top = 5
      Width = 20
      Height = 10
      Anchors = [akTop, akRight]
    end
  end
  object Rest: TCustomControl
    Align = alClient
    AlignWithMargins = True
    Margins.Left = 7
    Constraints.MaxHeight = 100
  end
end
)");
}

}  // namespace

TEST(Descriptions, FormIsBuiltFromItsDescription) {
  registerOnce();
  std::unique_ptr<TDescribedForm> f(Form::create<TDescribedForm>(nullptr));
  EXPECT_EQ(f->created, 1);
  EXPECT_EQ(f->caption(), "Described");
  EXPECT_EQ(f->clientWidth(), 300);
  EXPECT_TRUE(f->keyPreview());
  EXPECT_EQ(f->font().height(), -15);
  EXPECT_EQ(f->font().style(), static_cast<FontStyles>(fsBold));
  auto* top = dynamic_cast<CustomControl*>(f->findComponent("Top1"));
  auto* inner = dynamic_cast<CustomControl*>(f->findComponent("Inner"));
  auto* rest = dynamic_cast<CustomControl*>(f->findComponent("Rest"));
  ASSERT_TRUE(top && inner && rest);
  EXPECT_EQ(top->parent(), f.get());
  EXPECT_EQ(inner->parent(), top);
  EXPECT_EQ(top->boundsRect(), Rect(0, 0, 300, 40));
  EXPECT_EQ(rest->boundsRect(), Rect(7, 43, 297, 143));
  EXPECT_EQ(pf::rtl::getPropText(*rest, "Margins.Left"), "7");
  EXPECT_EQ(pf::rtl::getPropText(*f, "BorderStyle"), "bsNone");
}

TEST(Descriptions, ClassWithoutDescriptionCannotBeCreated) {
  registerOnce();
  try {
    std::unique_ptr<TUndescribedForm> f(Form::create<TUndescribedForm>(nullptr));
    FAIL() << "no error";
  } catch (const pf::rtl::EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Resource TUndescribedForm not found");
  }
}
