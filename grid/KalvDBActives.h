#pragma once
// The framework's data-aware controls: edit, memo, combo, radio group and check box. Each shows one field of the
// current record, starts an edit through EditThroughDataLink, highlights its associated label while focused, writes
// a recorder line, behaves as a designable control under the runtime designer (and does no data work then), and
// opens the on-screen pads in touch mode. The edit adds arithmetic in number fields, date aids bound to the working
// month and year, and a store pipeline with three events; the combo shows lines code==text by their text.

#include <memory>
#include <string>

#include "forms/KalvActives.h"
#include "forms/KalvPanels.h"
#include "pf/ui/dbctrls.h"

class IKalvReader;

namespace kvz {

using TKalvDBUpdateDataEvent = std::function<void(pf::rtl::Component*, std::string&)>;

// Field kinds the controls tell apart.
bool IsDateField(const pf::db::Field* f);
// Float, Currency, BCD and FMTBcd: a typed "." is their decimal separator and their cells and edits take
// expressions, at the key and when stored alike.
bool IsDecimalField(const pf::db::Field* f);
// The text a decimal field stores for what the user typed or pasted: a plain signed number as the number reader
// reads it, exactly; else an expression's value (rounded to g_ExprDecimals decimals after "*" or "/"). False when
// the text is neither: it stays as typed and is refused when stored.
bool TypedNumberText(const std::string& Text, std::string& Stored);
// The text a field is given for what the user typed or pasted into a data-aware control: a decimal field's number
// or expression read as TypedNumberText reads it, then normalised and checked by CheckFieldText; raises the field's
// refusal. The edit reads its text so, and the start-up makes it the reader of the data-aware combos.
void ReadEnteredText(pf::db::Field& Field, std::string& Text);
// The text of an empty date under a field's edit mask: two blanks, the separator (the mask's third character), two
// blanks, the separator and four blanks; empty for a field without (or with a too short) edit mask.
std::string EmptyMaskText(const pf::db::Field* f);
// The number a cell or edit of a decimal field shows, as the number reader reads it, for the calculator; false for
// a field of any other kind (a date, a code, a text) and for a text that does not read.
bool ShownNumber(const pf::db::Field* f, const std::string& Text, double& Value);

// Designer state and the shared look of the three text controls (label, bold, selection handles, hidden marker,
// large font, rounded corners, dark-theme enabling).
class TKalvDBDesignable : public TKalvLabelLink {
public:
  bool IsBold() const { return fIsBold; }
  bool Selectat() const { return FSelectat; }
  bool Invisible() const { return FInvisible; }

  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix;

protected:
  void DesignSetBold(pf::ui::Control* self, bool v);
  void DesignSetSelectat(pf::ui::Control* self, bool v);
  void DesignSetInvisible(pf::ui::Control* self, bool v);
  // Design-mode window messages: resize borders, handles that follow moves, the field name shown. True when taken.
  bool DesignMessage(pf::ui::WinControl* self, pf::ui::Message& m, const std::string& dataField);
  bool fIsBold = false, FSelectat = false, FInvisible = false;
  TSelectArray FSelPanels{};
  TKalvPanel* PInvisible = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------------
// Edit

class TKalvDBActiveEdit : public pf::ui::DBEdit, public TKalvDBDesignable {
public:
  explicit TKalvDBActiveEdit(pf::rtl::Component* owner);
  ~TKalvDBActiveEdit() override;
  std::string className() const override { return "TKalvDBActiveEdit"; }

  void SetAssocLabel(TKalvActiveLabel* l) { LinkLabel(this, l); }
  void SetIsBold(bool v) { DesignSetBold(this, v); }
  void SetSelectat(bool v) { DesignSetSelectat(this, v); }
  void SetInvisible(bool v) { DesignSetInvisible(this, v); }

  bool DefaultMonthYear = false;
  bool MonthYearReadOnly = false;
  TKalvDBUpdateDataEvent OnBeforeUpdateData, OnAfterUpdateData, OnErrorUpdateData;
  bool SkipCapitalFirst = false;
  bool isAlphaEditor = false;

  // Opens the pad for the edit's field in touch mode (nothing outside an editing state).
  void DoTouchScreen();
  // The edit's recorder line; with Enter a second line for the Enter key.
  void AddWiz(bool Enter);
  // The value the recorder and the trace write: a fixed mask for a password edit, a date without separators.
  std::string RecorderValue() const;

  bool editCanModify() override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void click() override;
  void dblClick() override;
  void loaded() override;
  void setEnabled(bool v) override;

protected:
  void wndProc(pf::ui::Message& m) override;
  void createWnd() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

private:
  void UpdateStep();
  void BeforeUpdate();
  void ErrorStep(const std::string& failure);
  // "=" or Enter in a number field: the text becomes its value.
  void EvaluateText();
  pf::rtl::NotifyEvent FOldOnUpdateData;
};

// ---------------------------------------------------------------------------------------------------------------------
// Memo and combo

class TKalvDBActiveMemo : public pf::ui::DBMemo, public TKalvDBDesignable {
public:
  explicit TKalvDBActiveMemo(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvDBActiveMemo"; }
  void SetAssocLabel(TKalvActiveLabel* l) { LinkLabel(this, l); }
  void SetIsBold(bool v) { DesignSetBold(this, v); }
  void SetSelectat(bool v) { DesignSetSelectat(this, v); }
  void SetInvisible(bool v) { DesignSetInvisible(this, v); }
  void AddWiz();
  // The notice file a double click writes: the notice folder, "Notice", the date and time, ".txt".
  static std::string NoticeFileName(pf::rtl::DateTime now);

  void click() override;
  void dblClick() override;
  void loaded() override;
  void setEnabled(bool v) override;

protected:
  void wndProc(pf::ui::Message& m) override;
  void createWnd() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;
};

class TKalvDBActiveCombo : public pf::ui::DBComboBox, public TKalvDBDesignable {
public:
  explicit TKalvDBActiveCombo(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvDBActiveCombo"; }
  void SetAssocLabel(TKalvActiveLabel* l) { LinkLabel(this, l); }
  void SetIsBold(bool v) { DesignSetBold(this, v); }
  void SetSelectat(bool v) { DesignSetSelectat(this, v); }
  void SetInvisible(bool v) { DesignSetInvisible(this, v); }

  bool TranslateValue() const { return FTranslateValue; }
  void SetTranslateValue(bool v);
  // The full code==text lines behind the shown texts.
  pf::rtl::StringList& OrigItems();
  // The items in the language of the run, read under name + ".PickList" from the untranslated items (the items
  // themselves when none were kept); then the shown text follows the field again. A list of records stays.
  void TranslateTexts(IKalvReader& Reader);
  bool WasDroppedDown() const { return FWasDroppedDown; }
  // Shows the field's value again (the translation path calls it after replacing the items).
  void DoDataChange(pf::rtl::Component* Sender);
  void AddWiz();

  pf::rtl::NotifyEvent OnCloseUp;
  bool SkipDrop = false;

  bool editCanModify() override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void click() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void loaded() override;
  void setEnabled(bool v) override;

protected:
  void wndProc(pf::ui::Message& m) override;
  void insertingItem(std::string& text) override;
  void change() override;
  void select() override;
  void dropDown() override;
  void closeUp() override;
  void createWnd() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;
  // A coded list shows labels: what is typed is a label, whatever the field's kind or size.
  bool showsFieldText() const override { return !FTranslateValue; }

private:
  void UpdateStep();
  bool FTranslateValue = false;
  bool FWasDroppedDown = false;
  bool FReplacing = false;
  bool FShowFieldAtCloseUp = false;
  std::unique_ptr<pf::rtl::StringList> FOrigItems;
  pf::rtl::NotifyEvent FOldOnUpdateData, FOldOnDataChange;
};

// ---------------------------------------------------------------------------------------------------------------------
// Radio group and check box

class TKalvDBActiveRadioGroup : public TKalvCustomRadioGroup {
public:
  explicit TKalvDBActiveRadioGroup(pf::rtl::Component* owner);
  ~TKalvDBActiveRadioGroup() override;
  std::string className() const override { return "TKalvDBActiveRadioGroup"; }

  pf::db::DataSource* DataSource() const { return FDataLink->dataSource(); }
  void SetDataSource(pf::db::DataSource* ds) { FDataLink->setDataSource(ds); }
  const std::string& DataField() const { return FDataLink->fieldName(); }
  void SetDataField(const std::string& f) { FDataLink->setFieldName(f); }
  bool ReadOnly() const { return FDataLink->readOnly(); }
  void SetReadOnly(bool v) { FDataLink->setReadOnly(v); }
  pf::db::Field* Field() const { return FDataLink->field(); }
  pf::db::FieldDataLink& DataLink() { return *FDataLink; }
  const std::string& Value() const { return FValue; }
  void SetValue(const std::string& v);
  pf::rtl::StringList& Values() { return FValues; }
  void SetValues(const pf::rtl::StringList& v);
  void SetItems(const pf::rtl::StringList& v);
  // The field value of button i: its Values line when set, else its item text, else empty.
  std::string ButtonValue(int i);
  TKalvGroupButton* RadioByValue(int Value);
  TKalvGroupButton* RadioByIndex(int Value);

  pf::rtl::NotifyEvent OnChange;

  bool CanModify() override;
  void click() override;
  void keyPress(char32_t& ch) override;
  void loaded() override;

protected:
  void wndProc(pf::ui::Message& m) override;

private:
  void DataChange();
  void UpdateData();
  std::unique_ptr<pf::db::FieldDataLink> FDataLink;
  std::string FValue;
  pf::rtl::StringList FValues;
  bool FInSetValue = false;
};

class TKalvDBActiveCheckBox : public TKalvCustomCheckBox {
public:
  explicit TKalvDBActiveCheckBox(pf::rtl::Component* owner);
  ~TKalvDBActiveCheckBox() override;
  std::string className() const override { return "TKalvDBActiveCheckBox"; }

  pf::db::DataSource* DataSource() const { return FDataLink->dataSource(); }
  void SetDataSource(pf::db::DataSource* ds) { FDataLink->setDataSource(ds); }
  const std::string& DataField() const { return FDataLink->fieldName(); }
  void SetDataField(const std::string& f) { FDataLink->setFieldName(f); }
  bool ReadOnly() const { return FDataLink->readOnly(); }
  void SetReadOnly(bool v) { FDataLink->setReadOnly(v); }
  pf::db::Field* Field() const { return FDataLink->field(); }
  pf::db::FieldDataLink& DataLink() { return *FDataLink; }
  const std::string& ValueChecked() const { return FValueCheck; }
  void SetValueChecked(const std::string& v);
  const std::string& ValueUnchecked() const { return FValueUncheck; }
  void SetValueUnchecked(const std::string& v);
  // The state the current field value stands for.
  pf::ui::CheckBoxState FieldState();

  void Toggle() override;
  void keyPress(char32_t& ch) override;

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;

private:
  void DataChange();
  void UpdateData();
  std::unique_ptr<pf::db::FieldDataLink> FDataLink;
  std::string FValueCheck = "True", FValueUncheck = "False";
};

// Registers the data-aware controls by class name for form descriptions and the designer (once).
void RegisterDBActivesUnit();

}  // namespace kvz
