#include "account/common/LoginStyle.h"

#include "platform/ui/Application.h"

namespace lumoro::loginstyle {

bool isRetina() { return plat::mainScreenBackingScale() == 2; }

void dropLayerUnlessRetina(plat::View& view) {
    if (!isRetina()) view.setWantsLayer(false);
}

}  // namespace lumoro::loginstyle
