/*
 * Ties a data source to a view and to the module that owns it, and passes calls on to the optional
 * host hooks. Assigning a dataset looks up its view properties, then binds the view and remembers
 * its module; releasing deletes the dataset first and gives the module use back last. Free
 * notifications keep the two remembered pointers from outliving their components.
 */
#include "data/KalvDBDataConnection.h"

#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "pf/rtl/classinfo.h"

TKalvHostLookupSourceHook g_HostLookupSourceHook;
TKalvHostColumnHook g_HostColumnHook;
TKalvHostExtensionsHook g_HostExtensionsHook;
TKalvHostGridHook g_HostGridHook;

TKalvDBDataConnection::TKalvDBDataConnection(pf::rtl::Component* AOwner) : pf::db::DataSource(AOwner) {}

TKalvDBDataConnection::~TKalvDBDataConnection() {
  try {
    ReleaseDataConnection();
  } catch (...) {
  }
}

void TKalvDBDataConnection::loaded() {
  // The base class finishes loading first, so the handler meets a fully loaded source and may
  // assign the view at once.
  pf::db::DataSource::loaded();
  if (AutoConnect && OnConnect) OnConnect(this);
}

void TKalvDBDataConnection::setDataSet(pf::db::DataSet* Value) {
  if (FProps) removeFreeNotification(FProps);
  FProps = GetDataViewProps(Value);
  if (FProps) freeNotification(FProps);
  // A dataset that goes away detaches its sources with a null one: the source must not keep pointing at it.
  if (!Value) {
    pf::db::DataSource::setDataSet(nullptr);
    return;
  }
  // A dataset without view properties, or one of a detailed definition, stops here: FProps has
  // changed, but the bound dataset and FModule stay as they were.
  TKalvDBDataViewInfo* Info = FProps ? FProps->Info() : nullptr;
  if (!Info || Info->Detailed) return;
  pf::db::DataSource::setDataSet(FProps->View());
  FModule = Info->Module();
  if (FModule) freeNotification(FModule);
}

void TKalvDBDataConnection::ReleaseDataConnection() {
  if (!FModule) return;
  if (pf::db::DataSet* D = dataSet()) {
    delete D;
    setDataSet(nullptr);
  }
  // ReleaseModule clears the variable it is given, here only the local copy. FModule is emptied
  // before the call, as the release may delete the module.
  TKalvDBModule* M = FModule;
  removeFreeNotification(M);
  FModule = nullptr;
  TKalvDBModule::ReleaseModule(M);
}

void TKalvDBDataConnection::notification(pf::rtl::Component* C, pf::rtl::Operation Op) {
  pf::db::DataSource::notification(C, Op);
  if (Op != pf::rtl::opRemove) return;
  // A pointer left here after its component is gone would be used by the next setDataSet or
  // ReleaseDataConnection.
  if (C == FProps) FProps = nullptr;
  if (C == FModule) FModule = nullptr;
}

TKalvDBDataConnection* GetHostLookupSource(std::uint32_t Index) {
  return g_HostLookupSourceHook ? g_HostLookupSourceHook(Index) : nullptr;
}

void CallHostColumnHook(pf::db::DataSource* Source, pf::ui::Column* Column) {
  if (g_HostColumnHook) g_HostColumnHook(Source, Column);
}

void CallHostExtensionsHook(pf::rtl::Component* Sender) {
  if (g_HostExtensionsHook) g_HostExtensionsHook(Sender);
}

void CallHostGridHook(pf::rtl::Component* Grid) {
  if (g_HostGridHook) g_HostGridHook(Grid);
}

void RegisterDataConnectionClass() {
  using pf::rtl::PropKind;
  // The other data source classes register the same base, so whichever registration runs first
  // adds it.
  if (!pf::rtl::classInfoOf(typeid(pf::db::DataSource)))
    pf::rtl::registerClass<pf::db::DataSource, pf::rtl::Component>("TDataSource");
  pf::rtl::registerClass<TKalvDBDataConnection, pf::db::DataSource>("TKalvDBDataConnection")
      .field("AutoConnect", PropKind::Bool, &TKalvDBDataConnection::AutoConnect)
      .event("OnConnect", &TKalvDBDataConnection::OnConnect)
      .prop("DataSet", PropKind::Object, &TKalvDBDataConnection::GetDataSet, &TKalvDBDataConnection::SetDataSet);
}
