#include "designer/DesignSurface.h"

#include "designer/KalvDesign.h"

namespace kvz {

void InstallDesignSurface() {
  EditFormHooks().RunFormDesigner = [](TKalvDBEditForm* Form) { RunFormDesigner(Form); };
}

}  // namespace kvz
