#include "dialogs/KalvDialogParts.h"

#include "forms/KalvTitle.h"

namespace ui = pf::ui;

ui::Panel* DialogPanel(pf::rtl::Component* Owner, ui::WinControl* Parent, const char* Name, ui::Align Align,
                       int Size) {
  auto* p = new ui::Panel(Owner);
  p->setName(Name);
  p->setParent(Parent);
  if (Align == ui::alLeft || Align == ui::alRight) p->setWidth(Size);
  else if (Align != ui::alClient) p->setHeight(Size);
  // Placed beyond the controls aligned before it, so the alignment keeps the order of creation.
  if (Align == ui::alTop) p->setTop(10000);
  if (Align == ui::alBottom) p->setTop(0);
  if (Align == ui::alLeft) p->setLeft(10000);
  if (Align == ui::alRight) p->setLeft(0);
  p->setAlign(Align);
  p->setBevelOuter(ui::bvNone);
  p->setParentColor(true);
  p->setShowCaption(false);
  return p;
}

kvz::TKalvGlassButton* DialogButton(pf::rtl::Component* Owner, ui::WinControl* Parent, const char* Name,
                                    TKalvButtonKind Kind, ui::Align Align, int Width, int Height) {
  auto* b = new kvz::TKalvGlassButton(Owner);
  b->setName(Name);
  b->setParent(Parent);
  b->SetKind(Kind);
  b->setWidth(Width);
  if (Height > 0) b->setHeight(Height);
  b->setAlign(Align);
  b->setShowHint(true);
  b->setCaption("");
  return b;
}

TKalvTitleMovePanel* DialogTitlePanel(pf::rtl::Component* Owner, ui::WinControl* Parent, int Height,
                                      pf::rtl::Color Color) {
  auto* p = new TKalvTitleMovePanel(Owner);
  p->setName("PTitle");
  p->setParent(Parent);
  p->setHeight(Height);
  p->setAlign(ui::alTop);
  p->setColor(Color);
  p->setBevelOuter(ui::bvNone);
  p->setShowCaption(false);
  return p;
}

void SetUpDialogForm(ui::Form& Form, int ClientWidth, int ClientHeight, pf::rtl::Color Color) {
  Form.setBorderStyle(ui::bsNone);
  Form.setBorderWidth(5);
  Form.setClientSize(ClientWidth, ClientHeight);
  Form.setColor(Color);
  Form.setKeyPreview(true);
  Form.setPosition(ui::poMainFormCenter);
}

TKalvTitleBar* DialogTitleStrip(ui::Form& Form, const std::string& Caption, pf::rtl::Color Color) {
  auto* t = new TKalvTitleBar(&Form);
  t->setName("KalvTitleBar1");
  t->setParent(&Form);
  t->setAlign(ui::alTop);
  t->setHeight(24);
  t->SetStartColor(Color);
  t->SetEndColor(Color);
  t->SetCaption(Caption);
  return t;
}
