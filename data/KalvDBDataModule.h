#pragma once
// Data modules. A host puts its views, document tables and queries on a module class derived from TKalvDBModule
// and declares a module variable of that class; AllocModule makes the module for a connection on first use and
// shares it by a use count, ReleaseModule gives one use back and frees it at zero. The module hands its connection
// to every owned component, opens the tables that ask for it, and keeps module properties per connection: values
// stored under the name of an indexed property and the name of the connection.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pf/db/connection.h"
#include "pf/rtl/component.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/events.h"
#include "pf/rtl/types.h"

class TKalvDBTable;
class TKalvDBModule;
using TKalvDBModuleClass = TKalvDBModule* (*)(pf::rtl::Component* AOwner, pf::db::Connection* UseSQLConnection);
using PKalvDBModule = TKalvDBModule**;

// The connection a module gets while it is designed; never written into a description.
class TNotPersistentSQLConnection : public pf::db::Connection {
public:
  explicit TNotPersistentSQLConnection(pf::rtl::Component* AOwner = nullptr);
  std::string className() const override { return "TNotPersistentSQLConnection"; }
};

class TKalvDBModule : public pf::rtl::Component {
public:
  // The streaming constructor: at design time a placeholder connection. The tables open once the description has
  // been read (loaded), when every component of the module exists.
  explicit TKalvDBModule(pf::rtl::Component* AOwner = nullptr);
  // AllocModule's constructor: the connection is stored, not handed to the components (a query or document table
  // without a connection takes it when it opens).
  TKalvDBModule(pf::rtl::Component* AOwner, pf::db::Connection* UseSQLConnection);
  ~TKalvDBModule() override;
  std::string className() const override { return "TKalvDBModule"; }

  int UseCount() const { return FUseCount; }
  pf::db::Connection* SQLConnection() const { return FSQLConnection; }
  // Stores it and sets the "SQLConnection" and "DBConnection" properties of every owned component.
  void SetSQLConnection(pf::db::Connection* Value);
  PKalvDBModule Addr = nullptr;
  std::string LastAdmin;
  pf::rtl::NotifyEvent OnAlloc;

  // Sets Active of every owned document table with ModuleOpen.
  void ActivateTables(bool Active);
  // The end of a run-time construction: reads the module class's description (its loaded step opens the tables);
  // a class without one opens its ModuleOpen tables at once.
  void FinishConstruction();
  void loaded() override;
  // The first owned master table, or null.
  TKalvDBTable* MasterTable() const;
  void Reset_TblExtensions();
  // The name of the module class's published property whose index specifier is Index; empty when none.
  std::string GetPropNameByIndex(int Index) const;

  void SetIntVar(int Index, std::int64_t Valoare);
  std::int64_t GetIntVar(int Index) const;
  void SetStrVar(int Index, const std::string& Valoare);
  std::string GetStrVar(int Index) const;
  void SetBoolVar(int Index, bool Valoare);
  bool GetBoolVar(int Index) const;
  void SetDateVar(int Index, pf::rtl::DateTime Valoare);
  pf::rtl::DateTime GetDateVar(int Index) const;
  // The key of a module property: property name + "|" + the name of the module's connection.
  std::string ModulePropKey(int Index) const;

  // Grids and lookups ask the module to show the record with that code; empty here.
  virtual void ShowRecord(std::int64_t Cod, const std::string& FldName);
  // The host's module class makes the given module the current value of its module variable.
  virtual void SetCurrentModuleVar(TKalvDBModule* aModuleVar);

  static void AllocModule(TKalvDBModule*& Module, TKalvDBModuleClass ModuleClass,
                          pf::db::Connection* UseSQLConnection);
  static void ReleaseModule(TKalvDBModule*& Module);

protected:
  int FUseCount = 0;
  pf::db::Connection* FSQLConnection = nullptr;

private:
  std::map<std::string, std::int64_t> FModuleIntProps;
  std::map<std::string, std::string> FModuleStrProps;
  std::map<std::string, bool> FModuleBoolProps;
  std::map<std::string, pf::rtl::DateTime> FModuleDateProps;
};

// A module class's maker for AllocModule: MakeModule<TMyModule>.
template <class M>
TKalvDBModule* MakeModule(pf::rtl::Component* AOwner, pf::db::Connection* UseSQLConnection) {
  return new M(AOwner, UseSQLConnection);
}

// The connection of the data module that owns the component; null when its owner is no module.
pf::db::Connection* OwnerModuleConnection(const pf::rtl::Component* Component);

// Sets a published object property of that name to the connection (after a class test); a component without such
// a property is left alone (true); false when the assignment fails.
bool SetConnectionPropOf(pf::rtl::Component* Component, const std::string& PropName, pf::rtl::Component* Connection);

// Registers the module class with the class registry (module descriptions name their class's parent).
void RegisterModuleClasses();

// The data layer's lines in the message stack's list of the application's components: queries (but those tagged
// 999), stored procedures and data modules with their use count; nothing for a component of another kind.
std::optional<std::string> DescribeDataComponent(pf::rtl::Component* C);
// The data modules alive without an owner (AllocModule's shared modules).
std::vector<pf::rtl::Component*> UnownedDataModules();
// Lets the message stack list the data layer's components (start-up).
void InstallDataComponentList();
