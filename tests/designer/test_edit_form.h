#pragma once
// A data-editing form for the designer's tests, to which a test adds controls by name, parent and bounds.

#include <string>

#include "designer/KalvDBEditForm.h"

class TestEditForm : public TKalvDBEditForm {
public:
  TestEditForm(pf::rtl::Component* Owner, const std::string& Name, const pf::rtl::Rect& Bounds)
      : TKalvDBEditForm(Owner) {
    setName(Name);
    setBounds(Bounds.left, Bounds.top, Bounds.width(), Bounds.height());
  }
  template <class T>
  T* Add(const std::string& Name, pf::ui::WinControl* Parent, int L, int T_, int W, int H) {
    T* c = new T(this);
    c->setName(Name);
    c->setParent(Parent);
    c->setBounds(L, T_, W, H);
    return c;
  }
};
