#include "chat/ui/messagelist/MessageTableItemUnreadMark.h"

#include "chat/ui/messagelist/CountFormat.h"
#include "foundation/LocalizedStringTable.h"

namespace lumoro {

std::string MessageTableItemUnreadMark::text() const {
    return formatCount(LocalizedStringTable::lookup("Messages.unreadMessages"), count_);
}

}  // namespace lumoro
