#pragma once
// Data-aware controls: an editor, a memo and a combo box that show one field of the current record through a
// field data link. Typing puts the dataset into edit through the link; the link's update-data handler writes the
// control's text into the field (on leaving the control, on posting, or when the link asks); a data change
// reloads the text; Esc puts the field's value back. The link's handlers are plain events: a descendant may save
// the control's own handler and chain to it. Every data-aware control answers CM_GETDATALINK with its link.

#include <pf/db/datasource.h>
#include <pf/ui/stdctrls.h>

#include <functional>
#include <memory>
#include <string>

namespace pf::ui {

// The data link a control works through (its answer to CM_GETDATALINK), or nullptr.
db::DataLink* controlDataLink(Control& control);

// Reads the text a user typed or pasted into a data-aware control (edit, combo, grid cell) into the text its field
// is given, or refuses it by raising. A program sets the reader its own editors read with, so that every data-aware
// control stores what they would; unset, the field reads the text itself.
using EnteredTextReader = std::function<void(db::Field& field, std::string& text)>;
void setEnteredTextReader(EnteredTextReader reader);
// Gives the field what a user entered: the text read by the entered-text reader, then the field's own text setter.
void storeEnteredText(db::Field& field, std::string text);

// Shared data binding of the three controls.
class DBControlLink {
public:
  explicit DBControlLink(rtl::Component* control);
  db::FieldDataLink& link() { return *link_; }
  const db::FieldDataLink& link() const { return *link_; }
  db::DataSource* dataSource() const { return link_->dataSource(); }
  void setDataSource(db::DataSource* ds) { link_->setDataSource(ds); }
  const std::string& dataField() const { return link_->fieldName(); }
  void setDataField(const std::string& name) { link_->setFieldName(name); }
  db::Field* field() const { return link_->field(); }
  // The dataset is in an editing state (edit, insert or set-key).
  bool dataSetEditing() const;
  // Routes the link's data and activity changes to DataChange and its store request to UpdateData; Unwire undoes
  // it and leaves the data source, for the control's destructor.
  void wire(std::function<void()> DataChange, std::function<void()> UpdateData);
  void unwire();
  // The text limit for the bound field: a string field's size, or the control's own limit when that is tighter.
  // Current is the control's limit now; a limit the field set earlier (another field's) is not the control's own.
  // A control whose text is not the field's own (FieldText false) keeps only its own limit.
  int textLimit(int Current, bool FieldText = true);

private:
  std::unique_ptr<db::FieldDataLink> link_;
  int ownLimit_ = 0;
  int fieldLimit_ = -1;  // the limit last set for a field; -1: none set yet
};

// ---- DBEdit --------------------------------------------------------------------------------------

// A masked editor bound to a field: the field's edit mask becomes the editor's, the shown text is the field's
// text while the field can be edited and its display text otherwise.
class DBEdit : public Edit {
public:
  explicit DBEdit(rtl::Component* owner);
  ~DBEdit() override;
  std::string className() const override { return "TDBEdit"; }

  db::DataSource* dataSource() const { return binding_.dataSource(); }
  void setDataSource(db::DataSource* ds) { binding_.setDataSource(ds); }
  const std::string& dataField() const { return binding_.dataField(); }
  void setDataField(const std::string& name) { binding_.setDataField(name); }
  bool readOnly() const { return binding_.link().readOnly(); }
  void setReadOnly(bool v) { binding_.link().setReadOnly(v); }
  db::Field* field() const { return binding_.field(); }
  db::FieldDataLink& dataLink() { return binding_.link(); }

  // Puts the dataset into edit for the field; false when it cannot be edited now.
  virtual bool editCanModify();
  // Shows the field's value again, dropping what was typed.
  void reset();

  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;

protected:
  void wndProc(Message& m) override;
  void change() override;
  // The link's handlers (installed on the link by the constructor).
  virtual void dataChange();
  virtual void updateData();

  DBControlLink binding_;
  bool loading_ = false;
};

// ---- DBMemo --------------------------------------------------------------------------------------

class DBMemo : public Memo {
public:
  explicit DBMemo(rtl::Component* owner);
  ~DBMemo() override;
  std::string className() const override { return "TDBMemo"; }

  db::DataSource* dataSource() const { return binding_.dataSource(); }
  void setDataSource(db::DataSource* ds) { binding_.setDataSource(ds); }
  const std::string& dataField() const { return binding_.dataField(); }
  void setDataField(const std::string& name) { binding_.setDataField(name); }
  bool readOnly() const { return binding_.link().readOnly(); }
  void setReadOnly(bool v) { binding_.link().setReadOnly(v); }
  db::Field* field() const { return binding_.field(); }
  db::FieldDataLink& dataLink() { return binding_.link(); }
  void reset();

  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;

protected:
  void wndProc(Message& m) override;
  void change() override;
  virtual void dataChange();
  virtual void updateData();

  DBControlLink binding_;
  bool loading_ = false;
};

// ---- DBComboBox ----------------------------------------------------------------------------------

// A combo box bound to a field: the field holds the combo's text (the chosen item for a drop-down list). A choice
// from the list is stored at once; a typed or pasted text is stored as an edit's is, on leaving, on Enter or when
// the record is posted, read by the entered-text reader; a refused text keeps the focus.
class DBComboBox : public ComboBox {
public:
  explicit DBComboBox(rtl::Component* owner);
  ~DBComboBox() override;
  std::string className() const override { return "TDBComboBox"; }

  db::DataSource* dataSource() const { return binding_.dataSource(); }
  void setDataSource(db::DataSource* ds) { binding_.setDataSource(ds); }
  const std::string& dataField() const { return binding_.dataField(); }
  void setDataField(const std::string& name) { binding_.setDataField(name); }
  bool readOnly() const { return binding_.link().readOnly(); }
  void setReadOnly(bool v) { binding_.link().setReadOnly(v); }
  db::Field* field() const { return binding_.field(); }
  db::FieldDataLink& dataLink() { return binding_.link(); }

  // The text the combo stands for: its text for the editable styles, else the chosen item (empty when none).
  std::string comboText() const;
  // Shows a text: selects the equal item, or, for the editable styles, takes the text as typed.
  void setComboText(const std::string& value);
  void reset();
  // Puts the dataset into edit for the field; false when it cannot be edited now.
  virtual bool editCanModify();

  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;

protected:
  void wndProc(Message& m) override;
  void change() override;
  void select() override;
  void dropDown() override;
  virtual void dataChange();
  virtual void updateData();
  // Stores a pending text now; a refused one is told once, stays selected in the combo, which keeps the focus, and
  // stops whatever asked for the store silently.
  void storePending();
  // Whether the combo's text is the field's own text. A descendant that shows other texts for the field's values
  // (the labels of codes) answers false: the field's character test and size then limit nothing typed.
  virtual bool showsFieldText() const { return true; }
  // The length limit the field sets, or lifts, after the field or showsFieldText changed.
  void updateTextLimit();

  DBControlLink binding_;
  bool loading_ = false;
};

}  // namespace pf::ui
