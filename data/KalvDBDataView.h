#pragma once
// Data views. A view definition (TKalvDBDataViewInfo), placed on a data module, is a named, rights-checked list of
// records: its SQL text or table, caption, edit form class and document table, allowed edit operations, function
// code, grid columns and the events through which the module customises search forms and grids. On demand it
// builds the view dataset (GetView), one of three data view classes chosen by ViewMode; each carries a
// TKalvDBDataViewProps that ties it to its definition, its document table and its search form. Whoever holds a
// view dataset reaches the props through GetDataViewProps.
//
// The forms this layer opens (search forms, the definition's edit form) belong to higher layers: they are made by
// class name from the class registry and used through the two interfaces below (IKalvDBSearchForm,
// IKalvDBEditFormLink); the window operations on them go through g_ViewFormServices, which the windows library
// installs at start-up. Nothing here needs windows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBEditFormLink.h"
#include "data/KalvDBSearchTable.h"
#include "data/KalvDBTables.h"
#include "pf/db/dataset.h"
#include "pf/db/params.h"
#include "pf/rtl/component.h"
#include "pf/rtl/events.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/types.h"

namespace pf::db {
class Connection;
}
namespace pf::ui {
class Bitmap;
class Canvas;
class Column;
}  // namespace pf::ui

class TKalvDBModule;
class TMultiFormsItem;
class TKalvDBDataViewInfo;
class TKalvDBDataViewProps;

enum TKalvDBViewMode : std::uint8_t { vmTable, vmSQLTable, vmSQL, vmQuery, vmUnknown };
enum TKalvDBNavigateOption : std::uint8_t { noEdit, noNavigate, noInsert };
using TKalvDBNavigateOptions = std::uint8_t;  // bit set of 1 << TKalvDBNavigateOption

inline constexpr TKalvDBEditMode EditBit(TKalvDBEditOperations Op) { return static_cast<TKalvDBEditMode>(1u << Op); }
inline constexpr bool HasEditOp(TKalvDBEditMode Mode, TKalvDBEditOperations Op) { return (Mode & EditBit(Op)) != 0; }

// The help context of a search form that has none of its own and no control to take one from.
inline constexpr int kDefaultSearchHelpContext = 10197;
// The Enter key, and the key with which a caller asks for a view opened without a filter.
inline constexpr char32_t kKeyEnter = 13;
inline constexpr char32_t kKeyOpenUnfiltered = 1;

// --- events of the definition and the props
using TOnChooseEvent = pf::rtl::Event<char32_t&, pf::db::DataSet*, bool&>;
using TOnInfoEvent = pf::rtl::Event<pf::db::DataSet*, pf::rtl::Component* /*InfoText*/, pf::rtl::DateTime /*RefDate*/,
                                    bool /*DetaliatStoc*/, bool /*DetaliatRezervari*/, bool /*DetaliuPrevizionat*/,
                                    bool /*AlteSubunitati*/, int /*DoarGestiunea*/, int /*DoarContul*/>;
using TOnEkivEvent = pf::rtl::Event<pf::db::DataSet*>;
using TOnObjEvent = pf::rtl::Event<pf::db::DataSet*>;
using TOnInfoProd = pf::rtl::Event<pf::db::DataSet*>;
using TOnInfoComenzi = pf::rtl::Event<pf::db::DataSet*, pf::rtl::DateTime, bool>;
using TKalvBeforeShowSearchEvent = pf::rtl::Event<pf::rtl::Component*, pf::db::DataSet*>;
using TOnCustomizeSearchGridProps = pf::rtl::Event<pf::rtl::Component* /*Grid*/, pf::db::DataSet*>;
using TKalvDBBindParams = pf::rtl::Event<pf::rtl::Component*, pf::db::Params&>;
using TKalvDBDrawTreeIconEvent =
    pf::rtl::Event<pf::rtl::Component*, pf::ui::Canvas*, pf::ui::Bitmap*, pf::ui::Column* /*DrawColumn*/, int /*ACol*/,
                   int /*ARow*/, bool /*IsLeaf*/, int /*Level*/, bool& /*Painted*/>;
using TKalvDBCheckNodeTypeEvent =
    pf::rtl::Event<pf::rtl::Component*, pf::ui::Column*, int /*ACol*/, int /*ARow*/, bool& /*IsLeaf*/, int& /*Level*/>;
using TKalvDBDrawACellEvent = pf::rtl::Event<pf::rtl::Component*, pf::ui::Canvas*, pf::rtl::Rect, int /*DataCol*/,
                                             pf::ui::Column*, unsigned /*State*/, bool& /*Painted*/>;
using TKalvDataSetNotify = pf::rtl::Event<pf::db::DataSet*>;

// ---------------------------------------------------------------------------------------------------------------
// What the views need of a search form (the search base form implements it).
class IKalvDBSearchForm {
public:
  virtual ~IKalvDBSearchForm() = default;
  // The view setter: the form shows these props' view.
  virtual void SetViewProps(TKalvDBDataViewProps* Props) = 0;
  virtual TKalvDBDataViewInfo* _Info() = 0;
  virtual void EnableButtons() = 0;
  virtual void AddCustomizers() = 0;
  // The text of the current grid row.
  virtual std::string GetTextFromGrid() = 0;
  // Shows the form for the control with the given size; the modal result.
  virtual int ShowForm(pf::rtl::Component* Control, int Width, int Height) = 0;
  // The form's edit form, made on first use from the definition's EditClass.
  virtual pf::rtl::Component* GetEditForm() = 0;
  virtual void ReloadMulti() = 0;
  // The search grid of the plain and the detailed search form; null for other forms.
  virtual pf::rtl::Component* SearchGrid() { return nullptr; }
  // Plain search form: hides the title strip.
  virtual void HideTitle() {}
  // Detailed search form: whether its delete button is enabled, and the delete of the grid's current record.
  virtual bool IsDetailedForm() const { return false; }
  virtual bool DeleteButtonEnabled() { return false; }
  virtual void GridDeleteCurrentRecord(bool& Deleted) { Deleted = false; }
  // What the multi-document manager and the navigator toolbar reach of a list form: its controls hidden after an
  // automatic disconnection, and the props of its view.
  virtual void BlockControls() {}
  virtual TKalvDBDataViewProps* ViewProps() { return nullptr; }

  char32_t FSearchStart = 0;   // the search start key
  int FHiddenColl = 0;         // hidden column
  int FSearchInitCode = -1;    // record code to position on after a filter was applied; negative: none
  ::TKalvDBDrawTreeIconEvent FOnDrawTreeIcon;
  ::TKalvDBCheckNodeTypeEvent FOnCheckNodeType;
  ::TKalvDBDrawACellEvent FOnDrawACell;
};


// The window operations of the views, installed by the windows library (and by tests). An unset operation does
// nothing (or answers 0 / false / empty).
struct TKalvViewFormServices {
  // A form of the registered class, owned by the application; an unknown class raises the registry's
  // class-not-found error.
  std::function<pf::rtl::Component*(const std::string& ClassName)> CreateForm;
  // BaseName when no application component bears it, else BaseName + "_" + the smallest free number.
  std::function<std::string(const std::string& BaseName)> UniqueGlobalComponentName;
  std::function<bool(pf::rtl::Component* Form)> Visible;
  std::function<void(pf::rtl::Component* Form, bool Value)> SetVisible;
  std::function<void(pf::rtl::Component* Form, const std::string& Caption)> SetCaption;
  std::function<int(pf::rtl::Component* FormOrControl)> HelpContext;
  std::function<void(pf::rtl::Component* Form, int HelpContext)> SetHelpContext;
  // Shown without waiting, brought to the front.
  std::function<void(pf::rtl::Component* Form)> ShowModeless;
  std::function<int(pf::rtl::Component* Form)> ShowModal;
  // An edit form placed under AlignForm (centred on it horizontally, a caption height below its top), or centred
  // on the screen without one.
  std::function<void(pf::rtl::Component* Form, pf::rtl::Component* AlignForm)> PlaceForm;
  // Whether the application object's Tag is 999 (every view granted without a rights check).
  std::function<bool()> RightsBypass;
};
extern TKalvViewFormServices g_ViewFormServices;

// ---------------------------------------------------------------------------------------------------------------
// Process-wide switches of the views (a host may change them; nothing in the framework does).
extern bool g_AccessAllowed;   // false: every view with a function code is denied
extern bool g_ViewSafeMode;    // the next LoadSQLConfig that finds an extra-columns file warns, clears this, ignores it

// The column set of a definition belongs to the grid; the grid installs the maker of an empty set at start-up.
extern std::function<std::unique_ptr<pf::rtl::Persistent>()> g_MakeViewColumns;

// ---------------------------------------------------------------------------------------------------------------
// The SQL sections of a list's design file ("<SuplimJoins ... SuplimJoins>" and the like), as written.
struct TViewDesignSections {
  std::string Joins, Cols, Display, Alias, Filter;
};
// Why a piece of a design (a column, a join, the filter, or a whole section) cannot enter the list's statement ("" when
// it can): the fragment check, with the writer's structure markers read as blanks.
std::string ViewDesignPieceFault(const std::string& Piece);
// The one reader and check of a design text, for the designer's save and the list's load: the sections in Out;
// "" when the text is sound, else why it is refused (a section that opens and never closes, a piece the check
// refuses), naming the section and its line.
std::string ReadViewDesignText(const std::string& Text, TViewDesignSections& Out);
// Only the reading of ReadViewDesignText: "" or why a section never closes.
std::string ReadViewDesignSections(const std::string& Text, TViewDesignSections& Out);

class TKalvDBDataViewInfo : public pf::rtl::Component {
public:
  explicit TKalvDBDataViewInfo(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBDataViewInfo() override;
  std::string className() const override { return "TKalvDBDataViewInfo"; }
  void loaded() override;

  // --- published
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { if (Value != FCaption) FCaption = Value; }
  bool NoTitle = false;
  int Width = 0, Height = 0;
  // The grid's column set (null while no grid is linked into the program).
  pf::rtl::Persistent* Columns() const { return FColumns.get(); }
  std::string IndexName;
  std::string SearchFormName;
  bool EditOnDblClick = false;
  bool Detailed = false;
  TKalvDBEditMode EditMode = 0;
  bool FiltruVid = false;
  // The registered class name of the edit form (a data-editing form).
  const std::string& EditClass() const { return FEditClass; }
  void SetEditClass(const std::string& Value) { if (Value != FEditClass) FEditClass = Value; }
  std::string Package;
  TKalvDBTable* Table() const { return FTable; }
  void SetTable(TKalvDBTable* Value);
  TKalvDBViewMode ViewMode = vmSQL;
  pf::db::Connection* GetSQLConnection() const;
  void SetSQLConnection(pf::db::Connection* Value);
  TKalvDBDataViewCfg* ViewConfig() const { return FViewConfig; }
  TKalvDBSQLProperty& SQL() { return *FSQL; }
  void SetSQL(const TKalvDBSQLProperty* Value);
  bool SQLFiltered() const { return FSQLFiltered; }
  void SetSQLFiltered(bool Value) { if (Value != FSQLFiltered) FSQLFiltered = Value; }
  TKalvDBPatternSQLProperty& SQLFilteredByPK() { return *FSQLFilteredByPK; }
  void SetSQLFilteredByPK(const TKalvDBPatternSQLProperty* Value);
  bool GetViewClosed = false;
  std::string InfoDecodeTable, InfoDecodePackage;
  std::string PermissionName, ProtectName;
  pf::rtl::NotifyEvent OnGetHints;
  TOnInfoEvent OnInfo;
  TOnEkivEvent OnEkiv;
  TOnObjEvent OnObj, OnShowArhivaDoc;
  bool UseDate = false, UseInfo = false, UseEkiv = false, UseSelectAll = false, UseObj = false, UseArhivaDoc = false;
  TOnChooseEvent OnChoose;
  TKalvBeforeShowSearchEvent AfterChoose, BeforeShowSearch, AfterShowSearch;
  TOnCustomizeSearchGridProps OnCustomizeSearchGridProps;
  pf::rtl::NotifyEvent OnCustomizeSqlText;
  TKalvDataSetNotify AfterFilterApplied;
  pf::rtl::NotifyEvent AfterRecordAdded;
  TKalvDBBindParams OnBindParams;
  ::TKalvDBDrawTreeIconEvent OnDrawTreeIcon;
  ::TKalvDBCheckNodeTypeEvent OnCheckNodeType;
  ::TKalvDBDrawACellEvent OnDrawACell;
  pf::rtl::Component* EventStub() const { return FEventStub; }
  bool PersistanceEnabled = false;
  bool DecodeFromServerObj = false;
  pf::rtl::NotifyEvent OnProcessCodBare;

  // --- public
  bool IsMultiLuna() const { return FIsMultiLuna; }
  void SetIsMultiLuna(bool Value) { if (Value != FIsMultiLuna) FIsMultiLuna = Value; }
  bool IsCustomForm() const { return FIsCustomForm; }
  void SetIsCustomForm(bool Value) { if (Value != FIsCustomForm) FIsCustomForm = Value; }
  // The owner as a data module (null when the owner is none).
  TKalvDBModule* Module() const;
  TKalvDBModule* GetModule() const { return Module(); }
  pf::rtl::NotifyEvent OnResizeInfo;
  TOnInfoComenzi OnShowPretIntrare, OnShowInfoPromise, OnShowInfoNesosite;
  TOnInfoProd OnShowInfoProd;
  TKalvBeforeShowSearchEvent BeforeShowInfo;
  pf::rtl::NotifyEvent OnAddConfigColumns, BeforeRefreshView;

  // --- public fields
  std::string SaveName;
  std::string LookupCols;
  std::string SuplimCols, SuplimColsDisplay, SuplimColsAlias, SuplimFilter, SuplimJoins;
  std::string SuplimFilterCFGTABLES1;
  // Whether the view carries extra columns, joins or a filter from a design (its statements are read-only).
  bool HasDesign() const { return !SuplimCols.empty() || !SuplimJoins.empty() || !SuplimFilter.empty(); }
  int Index = 0;
  bool StopAccesAlteLuni = false, SingleDocument = true, ForteazaToate = false, InSelectAll = false,
       ForceAddRecord = false, ScanareCodBare = false;
  bool ViewFromTemp = false;
  bool TempCreated = false;
  bool ConfigLoaded = false;
  bool AreColoaneSuplimentare = false;
  bool ModifyNestedLoop = false;

  // --- operations
  // The view dataset for the caller identifier (a form's or control's tag). Raises "Master table not set!" when edit
  // operations are allowed without a document table.
  pf::db::DataSet* GetView(int Ident);
  // The view factory.
  virtual pf::db::DataSet* CreateView(int Ident);
  pf::db::DataSet* FindView(int Ident) const;
  void RemoveView(int Ident);
  void ReleaseView(int Ident);
  // The cached datasets (detailed definitions).
  const std::vector<pf::db::DataSet*>& CachedViews() const { return FViews; }

  // The rights check; narrows EditMode for the rest of the definition's life. SuplimentCaption comes back empty.
  bool InitDrepturi(std::string& SuplimentCaption);
  bool InitDrepturi() {
    std::string S;
    return InitDrepturi(S);
  }

  // Opens the record Code (searched in field LocateIndex of the table's current view) in the edit form.
  void EditOneRecord(TKalvDBNavigateOptions NavigateOptions, int Ident, pf::rtl::Component* AllignForm,
                     int LocateIndex, std::int64_t Code, bool AutoEdit, bool NonModal,
                     TMultiFormsItem* aMultiElement = nullptr);
  // Adds one record through the edit form: the new record's code (modal), 0 (non-modal) or -1 (not done).
  std::int64_t AddOneRecord(TKalvDBNavigateOptions NavigateOptions, int Ident, pf::rtl::Component* AllignForm,
                            bool NonModal, TMultiFormsItem* aMultiElement = nullptr);
  void DeleteOneRecord(int LocateIndex, std::int64_t Code);

  // Reads the extra-columns file once; the name of that file.
  void LoadSQLConfig();
  std::string SQLConfigFileName() const;
  // The design's pieces read from its file, set aside while the view is tried without them.
  struct TDesignPieces {
    std::string Cols, Joins, ColsAlias, ColsDisplay, Filter;
  };
  TDesignPieces SetDesignAside();
  void PutDesignBack(const TDesignPieces& Pieces);
  // The server refused to open the view with its design (Cause) and opened it without: the view goes on so, in
  // SafeMODE, after a warning naming the file and the cause. The file stays for the designer.
  void WarnDesignRefused(const std::string& Cause);

  // TKalvDBSQLTable's OnBindParams of the direct views made here.
  void BindParamsHandler(TKalvDBSQLTable* Sender, pf::db::Params& Params);

  bool Destroying() const { return hasState(pf::rtl::csDestroying); }

protected:
  void assignTo(pf::rtl::Persistent* Dest) const override;
  void notification(pf::rtl::Component* C, pf::rtl::Operation Op) override;

private:
  void ShowSafeModeWarning(const std::string& FileName, const std::string& Reason) const;
  // The edit form made and linked for a record operation; null when it could not be made.
  pf::rtl::Component* MakeEditForm(int Ident, bool NonModal, TMultiFormsItem* aMultiElement);
  void FreeEditForm(pf::rtl::Component*& Form);

  std::string FCaption;
  std::string FEditClass;
  TKalvDBTable* FTable = nullptr;
  pf::db::Connection* FSQLConnection = nullptr;
  TKalvDBDataViewCfg* FViewConfig = nullptr;      // owned subcomponent
  pf::rtl::Component* FEventStub = nullptr;       // owned subcomponent
  std::unique_ptr<pf::rtl::Persistent> FColumns;
  std::unique_ptr<TKalvDBSQLProperty> FSQL;
  std::unique_ptr<TKalvDBPatternSQLProperty> FSQLFilteredByPK;
  bool FSQLFiltered = false;
  bool FIsMultiLuna = false;
  bool FIsCustomForm = false;
  std::vector<pf::db::DataSet*> FViews;
};

// ---------------------------------------------------------------------------------------------------------------
class TKalvDBDataViewProps : public pf::rtl::Component, public IKalvDBTableView {
public:
  // The owner is the view dataset.
  explicit TKalvDBDataViewProps(pf::rtl::Component* AOwner);
  ~TKalvDBDataViewProps() override;
  std::string className() const override { return "TKalvDBDataViewProps"; }

  TKalvDBDataViewInfo* Info() const { return FInfo; }
  TKalvDBDataViewInfo* GetInfo() const { return FInfo; }
  void SetInfo(TKalvDBDataViewInfo* Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value) { FMultiSelect = Value; }
  TOnChooseEvent OnChoose;
  TOnInfoEvent OnInfo;
  TOnEkivEvent OnEkiv;
  TOnObjEvent OnObj, OnShowArhivaDoc;
  TKalvBeforeShowSearchEvent AfterChoose, BeforeShowSearch, AfterShowSearch;
  TOnCustomizeSearchGridProps OnCustomizeSearchGridProps;

  pf::rtl::Component* EditForm() override;
  pf::rtl::Component* SearchForm() const { return FSearchForm; }
  void SetSearchForm(pf::rtl::Component* Value) { if (Value != FSearchForm) FSearchForm = Value; }
  IKalvDBSearchForm* SearchFormIntf() const { return dynamic_cast<IKalvDBSearchForm*>(FSearchForm); }
  TKalvDBViewMode ViewMode() const { return FInfo ? FInfo->ViewMode : vmUnknown; }
  // The code of the view's current record: 0 while the table inserts, and on any error.
  std::int64_t CrtRecCod() override;
  void SetCrtRecCod(std::int64_t Value);
  std::uint32_t FormIdent() override { return static_cast<std::uint32_t>(tag()); }
  TKalvDBTable* Table() const { return FTable; }
  bool Allocated() const { return FAllocated; }
  void SetAllocated(bool Value);
  TKalvDBEditMode GetEditMode() const { return FInfo ? FInfo->EditMode : 0; }
  void SetEditMode(TKalvDBEditMode Value) { if (FInfo) FInfo->EditMode = Value; }
  TKalvDBSQLTable* View() const { return FXView; }
  bool IsEof() override;
  bool IsBof() override;
  bool ForceRefresh() const { return FForceRefresh; }
  void SetForceRefresh(bool Value) { FForceRefresh = Value; }
  pf::rtl::Component* CurrentAlignControl() const { return FCurrentAlignControl; }
  void SetCurrentAlignControl(pf::rtl::Component* Value) { FCurrentAlignControl = Value; }
  const std::string& SQLFilterText() const { return FSQLFilterText; }
  // Checks the fragment (a refused one raises and the view stays as it was), stores it and, for a filtered
  // definition, hands it to the view, which reopens when it is open and filtering.
  void SetSQLFilterText(const std::string& Value);
  bool SQLFilteringEnabled() const { return FSQLFilteringEnabled; }
  void SetSQLFilteringEnabled(bool Value);

  bool MustResetCache = false;
  bool MessageDenied_DONE = false;

  // Moves the view to the record Code when Key is Enter.
  bool SetToPos(char32_t Key, std::int64_t Code);
  // Shows the search form (made on the first request that passes the rights check); its modal result.
  int ShowSearch(char32_t& Key, pf::rtl::Component* Control, int aHiddenColl, int InitCode, int aHelpContext);
  void CreateSearch();
  // The search-form factory.
  virtual void CreateSearchForm();
  bool DeleteCode(std::int64_t Code);
  // Brings the view up to date after the record Code was saved.
  void RefreshCrtRecord(std::int64_t Code, bool ForceAppend);

  // --- IKalvDBTableView
  pf::db::DataSet* ViewDataset() override;
  std::string PackageName() override { return FInfo ? FInfo->Package : std::string(); }
  void RefreshCrtRecord(std::int64_t RecId, int Mode) override { RefreshCrtRecord(RecId, Mode != 0); }
  void SetMustResetCache(bool Value) override { MustResetCache = Value; }
  std::string EditClassName() override { return FInfo ? FInfo->EditClass() : std::string(); }

protected:
  void notification(pf::rtl::Component* C, pf::rtl::Operation Op) override;

private:
  void FreeSearchForm();
  void AddRecentLine(std::int64_t Code, TKalvDBNetState State);

  pf::rtl::Component* FSearchForm = nullptr;
  TKalvDBTable* FTable = nullptr;
  TKalvDBDataViewInfo* FInfo = nullptr;
  pf::rtl::Component* FGrandpa = nullptr;
  bool FAllocated = false;
  TKalvDBSQLTable* FXView = nullptr;
  bool FForceRefresh = false;
  bool FMultiSelect = false;
  pf::rtl::Component* FCurrentAlignControl = nullptr;
  std::string FSQLFilterText;
  bool FSQLFilteringEnabled = false;
};

// ---------------------------------------------------------------------------------------------------------------
// Any holder of a dataset reaches a view's props and positions it on a record code through this interface.
class IKalvDBGenericDataView {
public:
  virtual ~IKalvDBGenericDataView() = default;
  virtual TKalvDBDataViewProps* GetProps() = 0;
  // Locates the code; when it is not there the view moves to its first record. Whether it was found.
  virtual bool MoveToPK(std::int64_t Code) = 0;
};

// The props of a view dataset; null for null and for any other dataset.
TKalvDBDataViewProps* GetDataViewProps(pf::db::DataSet* DataSet);

class TKalvDBDataView : public TKalvDBSearchTable, public IKalvDBGenericDataView {
public:
  explicit TKalvDBDataView(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBDataView() override;
  std::string className() const override { return "TKalvDBDataView"; }
  TKalvDBDataViewProps* Props() const { return FProps; }
  TKalvDBDataViewProps* GetProps() override { return FProps; }
  bool MoveToPK(std::int64_t Code) override;

protected:
  virtual void CreateProps();
  TKalvDBDataViewProps* FProps = nullptr;  // owned (the props' owner is the view)
};

class TKalvDBDirectDataView : public TKalvDBDirectSearchTable, public IKalvDBGenericDataView {
public:
  explicit TKalvDBDirectDataView(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBDirectDataView() override;
  std::string className() const override { return "TKalvDBDirectDataView"; }
  TKalvDBDataViewProps* Props() const { return FProps; }
  TKalvDBDataViewProps* GetProps() override { return FProps; }
  bool MoveToPK(std::int64_t Code) override;

protected:
  virtual void CreateProps();
  TKalvDBDataViewProps* FProps = nullptr;
};

class TKalvDBFilteredDirectDataView : public TKalvDBFilteredDirectSearchTable, public IKalvDBGenericDataView {
public:
  explicit TKalvDBFilteredDirectDataView(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBFilteredDirectDataView() override;
  std::string className() const override { return "TKalvDBFilteredDirectDataView"; }
  TKalvDBDataViewProps* Props() const { return FProps; }
  TKalvDBDataViewProps* GetProps() override { return FProps; }
  bool MoveToPK(std::int64_t Code) override;

protected:
  virtual void CreateProps();
  TKalvDBDataViewProps* FProps = nullptr;
};

// Registers the view, definition, properties and search-table classes with the class registry.
void RegisterDataViewClasses();
