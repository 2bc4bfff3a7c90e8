#pragma once
// The ten text modules. Each lives from start-up to the end of the run; code reads an item through the
// module's member of that name, e.g. MLCtrl32->mlDa.Text(). The items and texts are kept in services/texts/.

#include <vector>

#include "services/uCustomStrings.h"

// messages of the business forms; the module the start-up translates
class TMl : public TTextModule {
public:
  TMl() : TTextModule("TMl", "Ml") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl.def"
#undef ML_ITEM
};

// document kinds, three lines each: abbreviation, short caption, long caption
class TMl0 : public TTextModule {
public:
  TMl0() : TTextModule("TMl0", "Ml0") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl0.def"
#undef ML_ITEM
};

// messages of the business forms and the list items of structure extensions
class TMl1 : public TTextModule {
public:
  TMl1() : TTextModule("TMl1", "Ml1") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl1.def"
#undef ML_ITEM
};

// messages of the business forms (passwords among them)
class TMl2 : public TTextModule {
public:
  TMl2() : TTextModule("TMl2", "Ml2") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl2.def"
#undef ML_ITEM
};

// messages of the business forms
class TMl3 : public TTextModule {
public:
  TMl3() : TTextModule("TMl3", "Ml3") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl3.def"
#undef ML_ITEM
};

// messages of the business forms and device drivers
class TMl4 : public TTextModule {
public:
  TMl4() : TTextModule("TMl4", "Ml4") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl4.def"
#undef ML_ITEM
};

// messages of the business forms (campaigns, contracts, imports)
class TMl5 : public TTextModule {
public:
  TMl5() : TTextModule("TMl5", "Ml5") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl5.def"
#undef ML_ITEM
};

// messages of the business forms and the installer's own messages
class TMl6 : public TTextModule {
public:
  TMl6() : TTextModule("TMl6", "Ml6") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMl6.def"
#undef ML_ITEM
};

// the framework's own texts: dialog buttons, message kinds, input checks, tour
class TMLCtrl32 : public TTextModule {
public:
  TMLCtrl32() : TTextModule("TMLCtrl32", "MLCtrl32") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMLCtrl32.def"
#undef ML_ITEM
};

// messages of the administration tool
class TMLSERV : public TTextModule {
public:
  TMLSERV() : TTextModule("TMLSERV", "MLSERV") {}
#define ML_ITEM(name, text) TmlText name{this, #name, text};
#include "services/texts/TMLSERV.def"
#undef ML_ITEM
};

extern TMl* Ml;
extern TMl0* Ml0;
extern TMl1* Ml1;
extern TMl2* Ml2;
extern TMl3* Ml3;
extern TMl4* Ml4;
extern TMl5* Ml5;
extern TMl6* Ml6;
extern TMLCtrl32* MLCtrl32;
extern TMLSERV* MLSERV;

// Creates every module that does not exist yet, in the fixed order Ml, Ml0 .. Ml6, MLCtrl32, MLSERV (a module is
// never created twice); FreeTextModules frees them in reverse order and clears the references.
void CreateTextModules();
void FreeTextModules();
// The existing modules in creation order.
std::vector<TTextModule*> TextModules();
