/*
 * Keeps the registry that maps an object class to its customizer classes and turns those classes
 * into live customizers. The two vectors run in parallel: entry i of FCustomizersList belongs to
 * entry i of FObjectClasses, so both must grow together. AttachCustomizers reads the registry,
 * creates each customizer, hands it over and then runs it.
 */
#include "services/KalvCustomizers.h"

#include <algorithm>

void TKalvCustomizer::Customize(pf::rtl::Component*) {}

TKalvGlobalCustomizersManager::~TKalvGlobalCustomizersManager() {
  for (auto& list : FCustomizersList) list.clear();
  FCustomizersList.clear();
  FObjectClasses.clear();
}

void TKalvGlobalCustomizersManager::RegisterCustomizer(std::type_index objectClass,
                                                       const TKalvCustomizerClass& customizerClass, bool) {
  auto it = std::find(FObjectClasses.begin(), FObjectClasses.end(), objectClass);
  // The index is taken before push_back, which may invalidate the iterator. For a new class it
  // equals the old size, which is where the new entry lands: with two classes known, i is 2.
  std::size_t i = static_cast<std::size_t>(it - FObjectClasses.begin());
  if (it == FObjectClasses.end()) {
    FObjectClasses.push_back(objectClass);
    FCustomizersList.emplace_back();
  }
  FCustomizersList[i].push_back(customizerClass);
}

TKalvCustomizerClasses TKalvGlobalCustomizersManager::GetCustomizers(std::type_index objectClass) const {
  auto it = std::find(FObjectClasses.begin(), FObjectClasses.end(), objectClass);
  if (it == FObjectClasses.end()) return {};
  return FCustomizersList[static_cast<std::size_t>(it - FObjectClasses.begin())];
}

TKalvCustomizer* CustomizerAt(const TKalvCustomizers& List, int Index) {
  return Index >= 0 && Index < static_cast<int>(List.size()) ? List[static_cast<std::size_t>(Index)] : nullptr;
}

void AddCustomizerTo(TKalvCustomizers& List, TKalvCustomizer* C) {
  if (!C || std::find(List.begin(), List.end(), C) != List.end()) return;
  List.push_back(C);
}

void RemoveCustomizerFrom(TKalvCustomizers& List, TKalvCustomizer* C) {
  auto it = std::find(List.begin(), List.end(), C);
  if (it == List.end()) return;
  *it = List.back();
  List.pop_back();
}

void RemoveAllCustomizers(TKalvCustomizers& List, bool FreeOnRemove) {
  if (FreeOnRemove)
    for (TKalvCustomizer* c : List) delete c;
  List.clear();
}

TKalvGlobalCustomizersManager& GetCustomizersManager() {
  static TKalvGlobalCustomizersManager manager;
  return manager;
}

int AttachCustomizers(pf::rtl::Component* obj, std::type_index objectClass,
                      const std::function<void(std::unique_ptr<TKalvCustomizer>)>& add) {
  int n = 0;
  for (const TKalvCustomizerClass& cls : GetCustomizersManager().GetCustomizers(objectClass)) {
    if (!cls.Create) continue;
    std::unique_ptr<TKalvCustomizer> c = cls.Create();
    // The raw pointer is taken before ownership moves to add, because c is null afterwards. The
    // receiver must keep the customizer alive at least until Customize returns.
    TKalvCustomizer* raw = c.get();
    add(std::move(c));
    raw->Customize(obj);
    ++n;
  }
  return n;
}
