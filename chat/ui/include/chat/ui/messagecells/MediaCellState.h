#pragma once
// The cell states of the media cells, and the state an item stands in:
// sending while its sender waits, sends or failed (or an own service message
// is on its way or failed), cancelled after a cancelled send or download,
// downloading while its download runs or is paused, else present or absent
// by whether its file is on disk.

#include <cstdint>
#include <functional>
#include <memory>

namespace plat {
class View;
}

namespace lumoro {

class MessageTableItem;

namespace media_cell {

enum CellState : int32_t { Present = 2, Sending = 4, Cancelled = 8, Downloading = 16, Absent = 32 };

int32_t stateOf(const MessageTableItem& item, bool filePresent);

inline constexpr double kButtonFadeSeconds = 0.1;
// Shows a cell's button at `alpha`, and a fade later hides it when that is 0
// or `keepHidden` answers true, unless a newer fade (`fades`, the cell's
// count of them) came since. The cell owns the button and the count.
void fadeButton(const std::shared_ptr<plat::View>& cell, plat::View& button, double alpha, uint64_t& fades,
                std::function<bool()> keepHidden = {});

}  // namespace media_cell
}  // namespace lumoro
