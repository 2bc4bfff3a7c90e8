#pragma once
// Shared declarations of the data layer: the routes to the trace facility, the message routine and the message
// pump; the SQL text services (owner qualification, view pattern expansion, SQL text properties, the cached
// server decode, the change audit); the rights check per function code; the layer's start and end.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "pf/rtl/stringlist.h"
#include "services/KalvMultiLangDlg.h"

namespace pf::db {
class DataSet;
class MemTable;
}  // namespace pf::db

class TKalvSQLConnection;
class TKalvDBModule;

// ---------------------------------------------------------------------------------------------------------------
// Routes of the data layer to the trace facility, the message routine and the user interface. An unset route of
// the trace and message routines goes to the services' own routines (AddTraceLine, TraceSql, ShowKalvMessage ...);
// tests and hosts may set them to listen. The message pump and the cursor are installed by the user interface.
struct TKalvDataServices {
  std::function<void(const std::string& Prefix, const std::string& Text)> AddTraceLine;
  std::function<void(const std::string& Prefix, const std::string& Text)> AddDeniedTraceLine;
  std::function<void(const std::string& Text)> TraceSql;
  std::function<void(const std::string& Text)> TraceSqlTime;
  // Whether SQL tracing is on; unset: the message stack is open with its SQL switch ticked.
  std::function<bool()> SqlTracingOn;
  // Message routine: text, caption, kind, button set, default button, help context; returns the modal result.
  std::function<std::uint16_t(const std::string& Text, const std::string& Caption, TMsgDlgType Kind,
                               TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, int HelpContext)>
      ShowMessage;
  // Processes the application's pending messages (the user-interface thread keeps painting while it waits).
  std::function<void()> ProcessMessages;
  // Hourglass on (true) or the default cursor (false).
  std::function<void(bool Busy)> SetBusyCursor;
  // The version/notification viewer: text, link caption, address, kind (0 error, 2 warning), tag; returns 1 to go
  // on. Unset: the message routine answers (Yes = 1).
  std::function<int(const std::string& Text, const std::string& LinkCaption, const std::string& Address, int Kind,
                    int Tag)>
      ShowInfoVer;
};
extern TKalvDataServices g_DataServices;

// The calls the data layer makes; every text that may carry SQL is passed through RedactSqlSecrets first.
void DataTraceLine(const std::string& Prefix, const std::string& Text);
void DataDeniedTraceLine(const std::string& Prefix, const std::string& Text);
bool DataSqlTracingOn();
void DataTraceSql(const std::string& Text);      // only while SQL tracing is on
void DataTraceSqlTime(const std::string& Text);  // only while SQL tracing is on
// A message with the OK button alone.
std::uint16_t DataShowMessage(const std::string& Text, const std::string& Caption, TMsgDlgType Kind);
void DataProcessMessages();
int DataShowInfoVer(const std::string& Text, const std::string& LinkCaption, const std::string& Address, int Kind,
                    int Tag);

// ---------------------------------------------------------------------------------------------------------------
// Process-wide values of the shared declarations.

// Folder through which the translator exchanges request and answer files with the parser agent.
extern std::string g_ParserExchangeFolder;  // $XDG_RUNTIME_DIR/OraToPGServer, else OraToPGServer-<uid> in the temporary folder
// Oracle text to PostgreSQL for queries that keep no Oracle syntax; set by the translator's InstallOraToPGTranslation
// at start-up, unset otherwise.
extern std::function<std::string(const std::string&)> g_TranslateOraSqlToPG;
// Data module of the object catalogue; set by a host program only.
extern TKalvDBModule* g_ObjectModule;
// Change journal rows (user, table, field, old value, new value, explanation); provided by a host.
extern pf::db::DataSet* g_ChangeJournal;
extern bool g_ChangeJournalShowSql;

// Dictionary views paired with their key and display fields (1..21; index 0 unused).
extern const char* const LookupSourceNames[22];
extern const char* const LookupKeyFields[22];
extern const char* const LookupDisplayFields[22];

// ---------------------------------------------------------------------------------------------------------------
// SQL text services.

// The name qualified with the owner prefix (a dot added when missing); a dotted name keeps its own qualifier,
// with "<owner>" made the prefix and "<admin>" ZADAZIVUZ.
std::string QualifyWithOwner(const std::string& Prefix, const std::string& Name);

// What a view definition tells the pattern expansion about its temporary copy.
class IKalvTempViewSource {
public:
  virtual ~IKalvTempViewSource() = default;
  virtual bool ViewFromTemp() const = 0;
  virtual bool TempCreated() const = 0;
  virtual void SetTempCreated(bool Value) = 0;
  virtual int Index() const = 0;
};

// A view's SQL pattern made runnable: owner and admin placeholders, the filter placeholders, and on PostgreSQL the
// per-session temporary copy of a view that reads from one (created through ExecuteDirect on g_CurrentConnection).
std::string ExpandSqlPattern(const std::string& Pattern, bool FilteringOn, const std::string& FilterText,
                             IKalvTempViewSource* View);

// One SQL text (one line per item) with its owner prefix.
class TKalvDBSQLProperty : public pf::rtl::StringList {
public:
  TKalvDBSQLProperty() = default;
  std::string SQLWithOwner() { return GetSQLWithOwner(); }
  virtual std::string GetSQLWithOwner();
  const std::string& SimpleFilter() const { return FSimpleFilter; }
  void SetSimpleFilter(const std::string& Value);
  bool FilteringEnabled() const { return FFilteringEnabled; }
  void SetFilteringEnabled(bool Value);
  std::string DBOwnerPrefix;
  bool IsSQL() const { return FIsSQL; }

protected:
  void changed() override;
  virtual void ChangeHook() {}
  std::string FSimpleFilter;
  bool FIsSQL = false;
  bool FFilteringEnabled = false;
};

// Any edit of the text marks it as SQL.
class TKalvDBMarkedSQLProperty : public TKalvDBSQLProperty {
public:
  std::string GetSQLWithOwner() override;

protected:
  void ChangeHook() override { FIsSQL = true; }
};

// An SQL pattern with filter placeholders and its list of patterns.
class TKalvDBPatternSQLProperty : public TKalvDBMarkedSQLProperty {
public:
  TKalvDBPatternSQLProperty();
  std::string GetSQLWithOwner() override;
  pf::rtl::StringList& Patterns() { return FPatterns; }

private:
  pf::rtl::StringList FPatterns;
};

// The display text of a key, decoded by the server procedure PKG_DECODE.DODECODE and cached per table, key and
// display field list. Never raises: a failure gives an empty text that is not cached.
std::string GetTextFromServer(const std::string& Table, const std::string& KeyField, const std::string& DisplayFields,
                              std::int64_t KeyValue, const std::string& Separator, bool UpperNames);
void GetTextFromServer(std::string& Text, const std::string& Table, const std::string& KeyField,
                       const std::string& DisplayFields, std::int64_t KeyValue, const std::string& Separator,
                       bool UpperNames);
void FreeServerTextCache();
void DropServerTextCacheId(const std::string& Table, std::int64_t KeyValue);

// Writes the journal rows of one table into Pass_MODIF (values bound, not spliced); rows that could not be written
// stay in the journal.
void WriteChangeAudit(const std::string& Table, std::int64_t MasterCode);
void DiscardChangeJournal();
void EnsureEditState(pf::db::DataSet* DataSet);

// ---------------------------------------------------------------------------------------------------------------
// Rights per function code. With g_UserCode 0 every check passes.
std::int32_t RightLevel(const std::string& Code, bool ShowOption, const std::string& Module);
bool CheckRightBits(const std::string& Code, const std::string& Module, std::int32_t Bits);
bool CheckRightDenied(const std::string& Code, const std::string& Module);
std::string RightName(const std::string& Code);
void ShowRightDenied(const std::string& Code, const std::string& Module);
void LoadRights(std::int32_t UserCode);
void FreeRights();
// The loaded rights table, or null.
pf::db::MemTable* RightsTable();
// Optional status captions a host may register (module, option); the text written into the module caption after
// CheckRightDenied.
extern std::function<void(const std::string&)> g_RightsModuleCaption;
extern std::function<void(const std::string& Code, const std::string& Name)> g_RightsOptionCaption;
extern std::string g_RightsModuleCaptionText;

// ---------------------------------------------------------------------------------------------------------------
// Start and end of the layer, in a fixed order: exception handler, the registration of every class of the layer
// that a description may name, document tables (date-time field class and marker files), connection pool and
// recent lists. End frees
// them, the rights table and the server-text cache.
void InitDataLayer();
void DoneDataLayer();
// Registers the layer's start and end with the program's ordered start-up (done once when the unit is linked).
void RegisterDataUnits();

// Runs a step when the scope ends, however it ends (the step must not throw).
template <class F>
struct TFinally {
  F f;
  ~TFinally() { f(); }
};
template <class F>
TFinally(F) -> TFinally<F>;
