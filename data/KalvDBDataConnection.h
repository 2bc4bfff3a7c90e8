#pragma once
// The data source through which a data-aware control or the runtime designer binds to a view: assigning a view
// dataset connects the source to it and remembers the view's module; releasing frees the dataset and gives the
// module back. OnConnect is raised once after the source was loaded from a form, so the form's code can attach the
// view then. Four hooks let a host extend the runtime designer; nothing in the framework sets them.

#include <cstdint>
#include <functional>

#include "pf/db/datasource.h"
#include "pf/rtl/events.h"

namespace pf::ui {
class Column;
}

class TKalvDBModule;
class TKalvDBDataViewProps;

class TKalvDBDataConnection : public pf::db::DataSource {
public:
  explicit TKalvDBDataConnection(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBDataConnection() override;
  std::string className() const override { return "TKalvDBDataConnection"; }
  void loaded() override;

  bool AutoConnect = true;
  pf::rtl::NotifyEvent OnConnect;
  TKalvDBModule* Module() const { return FModule; }
  TKalvDBDataViewProps* Props() const { return FProps; }

  pf::db::DataSet* GetDataSet() const { return dataSet(); }
  // A view of a definition that is not detailed becomes the source's dataset and its module is remembered; any
  // other dataset changes only Props.
  void setDataSet(pf::db::DataSet* Value) override;
  void SetDataSet(pf::db::DataSet* Value) { setDataSet(Value); }
  // Frees the bound dataset and releases one use of the module (nothing when unbound).
  void ReleaseDataConnection();

protected:
  void notification(pf::rtl::Component* C, pf::rtl::Operation Op) override;

private:
  TKalvDBModule* FModule = nullptr;
  TKalvDBDataViewProps* FProps = nullptr;
};

// Host hooks of the runtime designer.
using TKalvHostLookupSourceHook = std::function<TKalvDBDataConnection*(std::uint32_t Index)>;
using TKalvHostColumnHook = std::function<void(pf::db::DataSource* Source, pf::ui::Column* Column)>;
using TKalvHostExtensionsHook = std::function<void(pf::rtl::Component* Sender)>;
using TKalvHostGridHook = std::function<void(pf::rtl::Component* Grid)>;
extern TKalvHostLookupSourceHook g_HostLookupSourceHook;
extern TKalvHostColumnHook g_HostColumnHook;
extern TKalvHostExtensionsHook g_HostExtensionsHook;
extern TKalvHostGridHook g_HostGridHook;

// The data connection of lookup source number Index; null without a hook.
TKalvDBDataConnection* GetHostLookupSource(std::uint32_t Index);
void CallHostColumnHook(pf::db::DataSource* Source, pf::ui::Column* Column);
void CallHostExtensionsHook(pf::rtl::Component* Sender);
void CallHostGridHook(pf::rtl::Component* Grid);

// Registers the data connection with the class registry.
void RegisterDataConnectionClass();
