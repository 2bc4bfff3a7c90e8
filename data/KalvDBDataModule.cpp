/*
 * Keeps data modules alive for as long as someone uses them and ties each to one connection.
 * AllocModule builds a module into the caller's variable or adds a use to the one already there,
 * and ReleaseModule takes a use away and deletes the module at zero. The module holds the address
 * of that variable, so its destructor can clear it. Construction registers a module in the list of
 * live ones, which the component listing reads, and destruction removes it.
 */
#include "data/KalvDBDataModule.h"

#include <algorithm>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBTables.h"
#include "data/KalvSQLConnection.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/streaming.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/Texte.h"

using namespace pf::rtl;

namespace {

// Every module alive, in the order they were made. Never freed: a module may go after the statics, at exit.
std::vector<TKalvDBModule*>& LiveModules() {
  static auto* modules = new std::vector<TKalvDBModule*>;
  return *modules;
}

void ForgetModule(TKalvDBModule* M) {
  auto& modules = LiveModules();
  modules.erase(std::remove(modules.begin(), modules.end(), M), modules.end());
}

// A key that was never stored reads as Empty, so a stored 0, false or empty text looks the same as
// no value.
template <class T>
T ValueOr(const std::map<std::string, T>& Map, const std::string& Key, T Empty) {
  auto It = Map.find(Key);
  return It == Map.end() ? Empty : It->second;
}

}  // namespace

bool SetConnectionPropOf(Component* Target, const std::string& PropName, Component* Connection) {
  if (!Target) return true;
  const PropInfo* P = nullptr;
  try {
    P = findProp(*Target, PropName);
  } catch (...) {
    // A failed lookup counts as a component without the property, not as a failed assignment.
    return true;
  }
  if (!P) return true;
  try {
    if (P->kind != PropKind::Object || !P->set) return false;
    // The property setter takes an object as its id, so the connection is converted first; no
    // connection is passed as a null value.
    P->set(*Target, Connection ? Value(objectId(Connection)) : Value::null());
    return true;
  } catch (...) {
    return false;
  }
}

TNotPersistentSQLConnection::TNotPersistentSQLConnection(Component* AOwner) : pf::db::Connection(AOwner) {
  setConnectionDefName("");
}

// --- module ------------------------------------------------------------------------------------------------------

TKalvDBModule::TKalvDBModule(Component* AOwner) : Component(AOwner) {
  LiveModules().push_back(this);
  if (AOwner && AOwner->hasState(csDesigning)) {
    setComponentState(csDesigning);
    auto* C = new TNotPersistentSQLConnection(this);
    C->setName("TMP_SQLConnection");
    FSQLConnection = C;
  }
}

TKalvDBModule::TKalvDBModule(Component* AOwner, pf::db::Connection* UseSQLConnection)
    : Component(AOwner), FSQLConnection(UseSQLConnection) {
  LiveModules().push_back(this);
}

void TKalvDBModule::FinishConstruction() {
  // In design the tables stay closed. At run time they open once only: through loaded when a
  // description was read, otherwise here.
  if (hasState(csDesigning)) return;
  if (!readDescriptionFor(*this, false)) ActivateTables(true);
}

void TKalvDBModule::loaded() {
  Component::loaded();
  if (!hasState(csDesigning)) ActivateTables(true);
}

pf::db::Connection* OwnerModuleConnection(const Component* C) {
  const auto* M = C ? dynamic_cast<const TKalvDBModule*>(C->owner()) : nullptr;
  return M ? M->SQLConnection() : nullptr;
}

TKalvDBModule::~TKalvDBModule() {
  // Leaves the live list first, so that a listing made during the teardown does not meet a
  // half-destroyed module.
  ForgetModule(this);
  FModuleIntProps.clear();
  FModuleStrProps.clear();
  FModuleBoolProps.clear();
  FModuleDateProps.clear();
  // The tables are closed while they and their connection still exist; an error in closing is
  // dropped, as a destructor must not throw.
  if (!hasState(csDesigning)) {
    try {
      ActivateTables(false);
    } catch (...) {
    }
  }
  // Clears the host's module variable, which would otherwise point at freed memory. AllocModule
  // detaches Addr beforehand when it replaces a module.
  if (Addr) *Addr = nullptr;
  // The definitions free their views, which give uses of this module back: none may reach it any more.
  setComponentState(csDestroying);
  destroyComponents();
}

void TKalvDBModule::ActivateTables(bool Active) {
  for (Component* C : componentList())
    if (auto* T = dynamic_cast<TKalvDBTable*>(C); T && T->ModuleOpen) T->setActive(Active);
}

void TKalvDBModule::SetSQLConnection(pf::db::Connection* Value) {
  FSQLConnection = Value;
  for (Component* C : componentList()) {
    // Query datasets and view definitions have setters of their own and are done after them; for
    // the rest the connection goes in by property name, and a component with neither property is
    // passed over.
    if (auto* D = dynamic_cast<pf::db::SqlDataSet*>(C)) {
      D->setConnection(Value);
      continue;
    }
    if (auto* V = dynamic_cast<TKalvDBDataViewInfo*>(C)) {
      V->SetSQLConnection(Value);
      continue;
    }
    SetConnectionPropOf(C, "SQLConnection", Value);
    SetConnectionPropOf(C, "DBConnection", Value);
  }
}

TKalvDBTable* TKalvDBModule::MasterTable() const {
  for (Component* C : componentList())
    if (auto* M = dynamic_cast<TKalvDBMasterTable*>(C)) return M;
  return nullptr;
}

void TKalvDBModule::Reset_TblExtensions() {
  auto* M = dynamic_cast<TKalvDBMasterTable*>(MasterTable());
  // Extensions hang on the master and its details, so without a master table there is nothing to
  // reset and the call raises.
  if (!M) throw Exception("Master table not set!");
  M->SetTblExtensie(nullptr);
  M->SetTblExtensieSec(nullptr);
  for (int i = 0; i < M->DetailCount(); ++i) {
    if (TKalvDBDetailTable* D = M->GetDetail(static_cast<std::size_t>(i))) {
      D->SetTblExtensie(nullptr);
      D->SetTblExtensieSec(nullptr);
    }
  }
}

std::string TKalvDBModule::GetPropNameByIndex(int Index) const { return propNameByIndex(*this, Index); }

std::string TKalvDBModule::ModulePropKey(int Index) const {
  // A property "An" on a connection named "Main" gives "An|Main", and "An|" without a connection.
  // Changing the connection therefore hides the stored values without erasing them; they are found
  // again when a connection of the old name returns.
  return GetPropNameByIndex(Index) + "|" + (FSQLConnection ? FSQLConnection->name() : std::string());
}

void TKalvDBModule::SetIntVar(int Index, std::int64_t Valoare) { FModuleIntProps[ModulePropKey(Index)] = Valoare; }
std::int64_t TKalvDBModule::GetIntVar(int Index) const {
  return ValueOr<std::int64_t>(FModuleIntProps, ModulePropKey(Index), 0);
}
void TKalvDBModule::SetStrVar(int Index, const std::string& Valoare) { FModuleStrProps[ModulePropKey(Index)] = Valoare; }
std::string TKalvDBModule::GetStrVar(int Index) const {
  return ValueOr<std::string>(FModuleStrProps, ModulePropKey(Index), std::string());
}
void TKalvDBModule::SetBoolVar(int Index, bool Valoare) { FModuleBoolProps[ModulePropKey(Index)] = Valoare; }
bool TKalvDBModule::GetBoolVar(int Index) const { return ValueOr<bool>(FModuleBoolProps, ModulePropKey(Index), false); }
void TKalvDBModule::SetDateVar(int Index, DateTime Valoare) { FModuleDateProps[ModulePropKey(Index)] = Valoare; }
DateTime TKalvDBModule::GetDateVar(int Index) const {
  return ValueOr<DateTime>(FModuleDateProps, ModulePropKey(Index), DateTime(0));
}

void TKalvDBModule::ShowRecord(std::int64_t, const std::string&) {}

void TKalvDBModule::SetCurrentModuleVar(TKalvDBModule*) {
  DataShowMessage("SetCurrentModuleVar: not overrided!", "", mtInformation);
}

// Takes one of three ways: an empty variable gets a new module, a module made for the same
// administrator gains a use, and one made for another administrator is deleted and built anew. A
// caller pairs each successful call with one ReleaseModule.
void TKalvDBModule::AllocModule(TKalvDBModule*& Module, TKalvDBModuleClass ModuleClass,
                                pf::db::Connection* UseSQLConnection) {
  auto Make = [&] {
    Module = ModuleClass(nullptr, UseSQLConnection);
    Module->LastAdmin = AdminOf(UseSQLConnection);
    Module->FUseCount = 1;
    // Set before FinishConstruction, so that a failure there can clear the variable through the
    // destructor, and code run while the tables open already finds the module in it.
    Module->Addr = &Module;
    try {
      Module->FinishConstruction();
    } catch (...) {
      delete Module;  // its Addr clears the variable
      throw;
    }
  };
  if (!Module) {
    Make();
    return;
  }
  // Only the stored pointer changes; the owned components are not told. Module property keys
  // follow the new connection's name from here on.
  Module->FSQLConnection = UseSQLConnection;
  if (Module->LastAdmin == AdminOf(UseSQLConnection)) {
    ++Module->FUseCount;
    Module->OnAlloc(Module);
    return;
  }
  // Copied now because the message below needs the name after the module is gone.
  const std::string Name = Module->name();
  try {
    TKalvDBModule* Old = Module;
    // The variable and Addr are separated before the delete, so the old destructor cannot write to
    // a variable that is about to receive the new module.
    Module = nullptr;
    Old->Addr = nullptr;
    delete Old;
    Make();
  } catch (...) {
    DataShowMessage(MLCtrl32 ? MLCtrl32->mlNeconcordantaIntreFirmaDeLucruSiAdminulConexiuniioptiuneBlocataAutomatDinMotiveDeSecuritq.Text()
                             : std::string("Neconcordanta intre firma de lucru si Admin-ul conexiunii."),
                    Name, mtError);
    // Set before the abort, which leaves by an exception, so the flag is in place when callers
    // unwind.
    g_DataModuleAborted = true;
    pf::rtl::abort();
  }
}

void TKalvDBModule::ReleaseModule(TKalvDBModule*& Module) {
  if (!Module) return;
  // A module that was not made by AllocModule has a count of 0, which is not lowered further; its
  // first release deletes it.
  if (Module->FUseCount > 0) --Module->FUseCount;
  if (Module->FUseCount == 0) {
    TKalvDBModule* M = Module;
    // Emptied before the delete, so code that runs during the teardown sees no module rather than
    // a dying one.
    Module = nullptr;
    delete M;
  }
}

void RegisterModuleClasses() {
  registerClass<TKalvDBModule, Component>("TKalvDBModule")
      .prop("SQLConnection", PropKind::Object, &TKalvDBModule::SQLConnection, &TKalvDBModule::SetSQLConnection);
}

std::optional<std::string> DescribeDataComponent(Component* C) {
  if (auto* Q = dynamic_cast<TKalvDBSQLTable*>(C)) {
    // An empty text, unlike nullopt, says that the component is of a known kind but has no line to
    // show.
    if (Q->tag() == 999) return std::string();
    return "Active component[Table " + C->className() + "=" + Q->sqlText() + "]";
  }
  if (auto* P = dynamic_cast<TKalvDBStoredProc*>(C))
    return "Active component[StoredProc " + C->className() + "=" + P->storedProcName() + "]";
  if (auto* M = dynamic_cast<TKalvDBModule*>(C))
    return "Active component[Module " + C->className() + "=" + C->name() + "] + UseCount=" +
           std::to_string(M->UseCount());
  return std::nullopt;
}

std::vector<Component*> UnownedDataModules() {
  std::vector<Component*> result;
  for (TKalvDBModule* M : LiveModules())
    if (!M->owner()) result.push_back(M);
  return result;
}

void InstallDataComponentList() {
  TComponentListHooks& hooks = ComponentListHooks();
  hooks.Describe = &DescribeDataComponent;
  hooks.Unowned = &UnownedDataModules;
}
