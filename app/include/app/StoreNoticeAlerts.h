#pragma once
// What the stores tell the user (messages that cannot be saved and saved
// again, a damaged store set aside, a store opened read-only) shown as an
// application-modal alert window of its own, one per notice, on the main
// thread; showing one returns at once.

namespace lumoro {

// From now on; notices posted before (at the store's open) are shown too.
void showStoreNoticesAsAlerts();

}  // namespace lumoro
