#pragma once
// Customizers: host code adjusts the framework's forms and toolbars after they are built, without subclassing
// them. It registers customizer classes for an object class; an object of exactly that class that takes
// customizers creates one customizer per registered class and lets it adjust the object. One registry lives for
// the whole run (GetCustomizersManager); nothing in the framework registers anything itself.

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace pf::rtl {
class Component;
}

class TKalvCustomizer {
public:
  virtual ~TKalvCustomizer() = default;
  // Adjusts Sender; the base class leaves it as it is.
  virtual void Customize(pf::rtl::Component* Sender);
  // The object that holds the customizer frees it when the customizer is removed.
  bool FReleaseOnRemove = false;
};

// A customizer class: its identity and its default constructor.
struct TKalvCustomizerClass {
  std::type_index Type = typeid(TKalvCustomizer);
  std::function<std::unique_ptr<TKalvCustomizer>()> Create;

  template <class T>
  static TKalvCustomizerClass Of() {
    return {typeid(T), [] { return std::unique_ptr<TKalvCustomizer>(new T()); }};
  }
  friend bool operator==(const TKalvCustomizerClass& a, const TKalvCustomizerClass& b) { return a.Type == b.Type; }
};
using TKalvCustomizerClasses = std::vector<TKalvCustomizerClass>;
using TKalvCustomizers = std::vector<TKalvCustomizer*>;

// The list operations every holder of customizers shares: the customizer at an index (null outside the list);
// appending unless null or already listed; taking one out without freeing it (the last entry moves into its place,
// so the order is not kept); emptying the list, freeing the customizers first when asked.
TKalvCustomizer* CustomizerAt(const TKalvCustomizers& List, int Index);
void AddCustomizerTo(TKalvCustomizers& List, TKalvCustomizer* C);
void RemoveCustomizerFrom(TKalvCustomizers& List, TKalvCustomizer* C);
void RemoveAllCustomizers(TKalvCustomizers& List, bool FreeOnRemove);

// What an object that takes customizers offers.
class IKalvCustomized {
public:
  virtual ~IKalvCustomized() = default;
  virtual TKalvCustomizer* GetCustomizer(int Index) const = 0;
  virtual void AddCustomizer(TKalvCustomizer* C) = 0;
  virtual void RemoveCustomizer(TKalvCustomizer* C) = 0;
  virtual void RemoveAll(bool FreeOnRemove) = 0;
};

class TKalvGlobalCustomizersManager {
public:
  TKalvGlobalCustomizersManager() = default;
  ~TKalvGlobalCustomizersManager();
  TKalvGlobalCustomizersManager(const TKalvGlobalCustomizersManager&) = delete;
  TKalvGlobalCustomizersManager& operator=(const TKalvGlobalCustomizersManager&) = delete;

  // Appends customizerClass to the classes of objectClass (registered twice, it is listed twice). The registry
  // keeps no customizer objects, so releaseOnDestroy changes nothing.
  void RegisterCustomizer(std::type_index objectClass, const TKalvCustomizerClass& customizerClass,
                          bool releaseOnDestroy = false);
  template <class TObject, class TCustomizer>
  void RegisterCustomizer(bool releaseOnDestroy = false) {
    RegisterCustomizer(typeid(TObject), TKalvCustomizerClass::Of<TCustomizer>(), releaseOnDestroy);
  }
  // The classes registered for exactly objectClass (a descendant inherits none), in registration order.
  TKalvCustomizerClasses GetCustomizers(std::type_index objectClass) const;
  // The same for the dynamic class of an object.
  template <class T>
  TKalvCustomizerClasses GetCustomizersOf(const T& object) const {
    return GetCustomizers(typeid(object));
  }
  int ObjectClassCount() const { return static_cast<int>(FObjectClasses.size()); }

private:
  std::vector<std::type_index> FObjectClasses;
  std::vector<TKalvCustomizerClasses> FCustomizersList;
};

// The registry of the run, created on first use.
TKalvGlobalCustomizersManager& GetCustomizersManager();
// Creates the customizers registered for obj's exact class, hands each to add (which takes ownership) and runs it
// on obj; returns how many were created.
int AttachCustomizers(pf::rtl::Component* obj, std::type_index objectClass,
                      const std::function<void(std::unique_ptr<TKalvCustomizer>)>& add);
