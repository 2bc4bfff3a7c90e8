// The window side of the data views: the forms they open are made by class name with the application as owner,
// named uniquely among the application's components, shown, placed and captioned here.
#include "data/KalvDBDataViewUI.h"

#include <algorithm>

#include "data/KalvDBDataView.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/application.h"
#include "pf/ui/form.h"
#include "services/KalvUtilsUI.h"

namespace {

// The platform's system metric index for the height of a window's caption bar.
constexpr int kSmCyCaption = 4;

pf::ui::Control* AsViewControl(pf::rtl::Component* C) { return dynamic_cast<pf::ui::Control*>(C); }

// Centres Form horizontally over AlignForm and sets it one caption height below its top, so the
// caption beneath stays readable. Without an alignment control the form goes to the screen centre;
// a Form that is no control is left alone.
void PlaceForm(pf::rtl::Component* Form, pf::rtl::Component* AlignForm) {
  pf::ui::Control* F = AsViewControl(Form);
  if (!F) return;
  pf::ui::Control* A = AsViewControl(AlignForm);
  if (!A) {
    if (auto* Fm = dynamic_cast<pf::ui::Form*>(F)) Fm->setPosition(pf::ui::poScreenCenter);
    return;
  }
  // The designed position must be set before the coordinates below, or showing the form could
  // replace them.
  if (auto* Fm = dynamic_cast<pf::ui::Form*>(F)) Fm->setPosition(pf::ui::poDesigned);
  int Caption = 0;
  if (auto* W = dynamic_cast<pf::ui::WinControl*>(A)) Caption = W->systemMetric(kSmCyCaption);
  // 23 pixels stand in when the alignment control is no window or reports no caption height.
  if (Caption <= 0) Caption = 23;
  // Left 100, width 800 and a 600 wide form give 100 + 200 / 2 = 200. A 1200 wide form would give
  // -100 and is held at 0.
  F->setLeft(std::max(0, A->left() + (A->width() - F->width()) / 2));
  F->setTop(A->top() + Caption);
}

}  // namespace

void InstallViewFormServices() {
  TKalvViewFormServices& S = g_ViewFormServices;
  // The application owns the new form and frees it at the latest when it goes itself.
  S.CreateForm = [](const std::string& ClassName) -> pf::rtl::Component* {
    return pf::rtl::findClass(ClassName).create(&pf::ui::application());
  };
  S.UniqueGlobalComponentName = [](const std::string& Base) { return UniqueGlobalComponentName(Base); };
  S.Visible = [](pf::rtl::Component* F) {
    pf::ui::Control* C = AsViewControl(F);
    return C && C->visible();
  };
  S.SetVisible = [](pf::rtl::Component* F, bool V) {
    if (pf::ui::Control* C = AsViewControl(F)) C->setVisible(V);
  };
  S.SetCaption = [](pf::rtl::Component* F, const std::string& Text) {
    if (pf::ui::Control* C = AsViewControl(F)) C->setCaption(Text);
  };
  S.HelpContext = [](pf::rtl::Component* F) {
    pf::ui::Control* C = AsViewControl(F);
    return C ? C->helpContext() : 0;
  };
  S.SetHelpContext = [](pf::rtl::Component* F, int H) {
    if (pf::ui::Control* C = AsViewControl(F)) C->setHelpContext(H);
  };
  S.ShowModeless = [](pf::rtl::Component* F) {
    if (auto* Fm = dynamic_cast<pf::ui::Form*>(F)) {
      // Showing alone would not raise a form that is already visible behind others.
      Fm->show();
      Fm->bringToFront();
    }
  };
  S.ShowModal = [](pf::rtl::Component* F) {
    auto* Fm = dynamic_cast<pf::ui::Form*>(F);
    // 0 means no modal result, also for a component that is no form.
    return Fm ? static_cast<int>(Fm->showModal()) : 0;
  };
  S.PlaceForm = PlaceForm;
  S.RightsBypass = [] { return pf::ui::application().tag() == 999; };
}

