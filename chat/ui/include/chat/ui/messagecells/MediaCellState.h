#pragma once
// The cell states of the media cells, and the state an item stands in:
// sending while its sender waits, sends or failed (or an own service message
// is on its way or failed), cancelled after a cancelled send or download,
// downloading while its download runs or is paused, else present or absent
// by whether its file is on disk.

#include <cstdint>

namespace lumoro {

class MessageTableItem;

namespace media_cell {

enum CellState : int32_t { Present = 2, Sending = 4, Cancelled = 8, Downloading = 16, Absent = 32 };

int32_t stateOf(const MessageTableItem& item, bool filePresent);

}  // namespace media_cell
}  // namespace lumoro
