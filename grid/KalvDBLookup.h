#pragma once
// The lookup button: a data-aware glass button standing for a foreign key. Its field holds an integer key; the face
// shows a caption and the text of the referenced record taken from a data view. A click, or a letter or digit typed
// on it, opens the view's search form and stores the chosen record's key; a right click opens the referenced record
// in its own document form.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataView.h"
#include "forms/KalvButtons.h"
#include "pf/db/datasource.h"
#include "pf/rtl/stringlist.h"

namespace kvz {

class TKalvDBEventProxy;

enum TKalvDBLookupShowOption : std::uint8_t { lsoShowCaption, lsoShowText, lsoUsePicture, lsoTextOnButton, lsoTextRight, lsoDark };
using TKalvDBLookupShowOptions = std::uint8_t;  // bit set of 1 << TKalvDBLookupShowOption
constexpr TKalvDBLookupShowOptions LsoBit(TKalvDBLookupShowOption o) { return TKalvDBLookupShowOptions(1u << o); }
constexpr bool HasLso(TKalvDBLookupShowOptions s, TKalvDBLookupShowOption o) { return (s & LsoBit(o)) != 0; }
constexpr TKalvDBLookupShowOptions kAllLookupShowOptions = 0x3F;
// What a form description leaves out: every option but the text to the right.
constexpr TKalvDBLookupShowOptions kDefaultLookupShowOptions = kAllLookupShowOptions & ~LsoBit(lsoTextRight);
constexpr TKalvDBEditMode kAllEditOperations = 0x1F;

// May replace the search start key and the view before the search form opens.
using TOnPrepareView = std::function<void(pf::rtl::Component* Sender, char32_t& Key, ::TKalvDBDataConnection*& Source)>;
using TKalvDBValidatePostEvent = std::function<void(pf::rtl::Component* Sender, bool& CanPost)>;

// What the lookup needs of the data-editing form that owns it; the form library installs it. Unset: the owner is
// taken as a plain form.
struct IKalvLookupOwnerForm {
  virtual ~IKalvLookupOwnerForm() = default;
  // The owner is an item of a multi-document form and is not shown modally: the view follows the current connection.
  virtual bool FollowsCurrentConnection(pf::rtl::Component* owner) = 0;
};
extern IKalvLookupOwnerForm* g_LookupOwnerForm;

class TKalvDBLookup : public TKalvGlassButton {
public:
  explicit TKalvDBLookup(pf::rtl::Component* owner);
  ~TKalvDBLookup() override;
  std::string className() const override { return "TKalvDBLookup"; }

  // --- links
  pf::db::DataSource* DataSource() const { return FFieldLink->dataSource(); }
  void SetDataSource(pf::db::DataSource* ds);
  pf::db::DataSource* LookupSource() const { return FLookupLink->dataSource(); }
  void SetLookupSource(pf::db::DataSource* ds);
  const std::string& DataField() const { return FFieldLink->fieldName(); }
  void SetDataField(const std::string& v);
  const std::string& LookupField() const { return FLookupLink->fieldName(); }
  void SetLookupField(const std::string& v);
  pf::db::FieldDataLink& FieldLink() { return *FFieldLink; }

  // --- shown text
  const std::string& LookupDisplay() const { return FLookupDisplay; }
  void SetLookupDisplay(const std::string& v);
  TKalvDBLookupShowOptions LookupShowOptions() const { return FLookupShowOptions; }
  void SetLookupShowOptions(TKalvDBLookupShowOptions v);
  const std::string& Separator() const { return FSeparator; }
  void SetSeparator(const std::string& v) { FSeparator = v; }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& v) { FText = v; invalidate(); }
  int TextToRightWidth() const { return FTextToRightWidth; }
  void SetTextToRightWidth(int v);
  std::int64_t KeyValue() const { return FKeyValue; }
  void SetKeyValue(std::int64_t v);
  std::int64_t OldCode() const { return FOldCode; }
  TKalvDBEditMode EditMode() const { return FEditMode; }
  void SetEditMode(TKalvDBEditMode v) { FEditMode = v; }
  TKalvDBEventProxy* EventProxy() const { return FEventProxy; }
  void SetEventProxy(TKalvDBEventProxy* p);
  // The lookup link is active.
  bool LookupEnabled() const { return FEnabled; }

  // Positions the view on the current key without showing anything.
  void GetKeyValueRecord();
  void AddWiz() override;
  void AddWizChoose(pf::rtl::Component*) {}
  bool IsOverFace(pf::rtl::Point screenPoint) const override;
  // Rebuilds the shown text from the key (the view, or the server decode).
  void RebuildText();

  TOnPrepareView OnPrepareView;
  TKalvDBValidatePostEvent OnValidate;
  pf::rtl::NotifyEvent OnChange, OnTextChange, OnComeback;
  std::int64_t OldCod = 0;
  int ViewResult = 0;

  void click() override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void loaded() override;
  void setParent(pf::ui::WinControl* p) override;

protected:
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void wndProc(pf::ui::Message& m) override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;
  void DrawButton(pf::ui::Canvas& canvas, bool down) override;

private:
  ::TKalvDBDataConnection* Connection() const;
  void FieldDataChange();
  void FieldUpdateData();
  void LookupActiveChange();
  void ChooseRecord();
  void OpenReferencedRecord();
  void TakeParentColors();
  void RememberDisplayValues(pf::db::DataSet* view);
  bool DisplayValuesChanged(pf::db::DataSet* view) const;
  const pf::ui::Bitmap* LookupFace() const;

  std::unique_ptr<pf::db::FieldDataLink> FFieldLink, FLookupLink;
  bool FEnabled = false;
  std::string FSeparator = ";";
  std::int64_t FKeyValue = 0, FOldCode = 0;
  TKalvDBEditMode FEditMode = kAllEditOperations;
  char32_t FInitialSearch = 13;
  std::string FLookupDisplay, FText;
  int FTextToRightWidth = 0;
  pf::rtl::StringList FFieldList, FFieldValues;
  bool FAlreadyInLookupLinkActive = false;
  bool FIsSearchPos = false;
  TKalvDBLookupShowOptions FLookupShowOptions = kAllLookupShowOptions;
  TKalvDBEventProxy* FEventProxy = nullptr;
  TColor FLookupDisabledColor = -1;
};

// Registers the lookup button with the class registry (once).
void RegisterDBLookupUnit();

}  // namespace kvz
