#pragma once
// What a view definition sets on the edit form it opens a record in; the data-editing form base implements it, so
// the edit form's header needs only this, not the views'.

#include <string>

namespace pf::rtl {
class Component;
}
namespace pf::db {
class DataSet;
}

class TMultiFormsItem;

// What the views set on an edit form (the data-editing form base implements it).
class IKalvDBEditFormLink {
public:
  virtual ~IKalvDBEditFormLink() = default;
  virtual void SetSearchFormLink(pf::rtl::Component* SearchForm) = 0;
  // The dataset of the form's main data source.
  virtual void SetMainDataSet(pf::db::DataSet* DataSet) = 0;
  virtual pf::db::DataSet* MainDataSet() = 0;
  // The Stub of the form's event proxy.
  virtual void SetEventStub(pf::rtl::Component* Stub) = 0;
  virtual void SetLogTableName(const std::string& Name) = 0;
  virtual void SetMultiFormItemLink(TMultiFormsItem* Item) = 0;
  virtual void SetSkipNavigate(bool Value) = 0;
  // Makes the form's first control the active one.
  virtual void ActivateFirstControl() = 0;
  virtual void MultiFormCaption() {}
};
