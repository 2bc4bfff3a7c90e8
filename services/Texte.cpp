#include "services/Texte.h"

TMl* Ml = nullptr;
TMl0* Ml0 = nullptr;
TMl1* Ml1 = nullptr;
TMl2* Ml2 = nullptr;
TMl3* Ml3 = nullptr;
TMl4* Ml4 = nullptr;
TMl5* Ml5 = nullptr;
TMl6* Ml6 = nullptr;
TMLCtrl32* MLCtrl32 = nullptr;
TMLSERV* MLSERV = nullptr;

namespace {

template <class T>
void create(T*& module) {
  if (!module) module = new T();
}

template <class T>
void release(T*& module) {
  delete module;
  module = nullptr;
}

}  // namespace

void CreateTextModules() {
  create(Ml);
  create(Ml0);
  create(Ml1);
  create(Ml2);
  create(Ml3);
  create(Ml4);
  create(Ml5);
  create(Ml6);
  create(MLCtrl32);
  create(MLSERV);
}

void FreeTextModules() {
  release(MLSERV);
  release(MLCtrl32);
  release(Ml6);
  release(Ml5);
  release(Ml4);
  release(Ml3);
  release(Ml2);
  release(Ml1);
  release(Ml0);
  release(Ml);
}

std::vector<TTextModule*> TextModules() {
  std::vector<TTextModule*> modules;
  for (TTextModule* module : {static_cast<TTextModule*>(Ml), static_cast<TTextModule*>(Ml0), static_cast<TTextModule*>(Ml1),
                              static_cast<TTextModule*>(Ml2), static_cast<TTextModule*>(Ml3), static_cast<TTextModule*>(Ml4),
                              static_cast<TTextModule*>(Ml5), static_cast<TTextModule*>(Ml6),
                              static_cast<TTextModule*>(MLCtrl32), static_cast<TTextModule*>(MLSERV)})
    if (module) modules.push_back(module);
  return modules;
}
