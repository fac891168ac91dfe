#pragma once
// What a drag brings to a view it enters: the pasteboard it travels on (by
// name), the kinds of data it carries, the dragged file paths and image data.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat {

// The kinds a drag may carry.
inline constexpr char kFilenamesPboardType[] = "NSFilenamesPboardType";
inline constexpr char kTIFFPboardType[] = "NSTIFFPboardType";
inline constexpr char kStringPboardType[] = "NSStringPboardType";
// The pasteboard drags use unless they name their own.
inline constexpr char kDragPboard[] = "Apple CFPasteboard drag";

enum class DragOperation : unsigned { None = 0, Copy = 1, Link = 2, Generic = 4, Move = 16 };

struct DraggingInfo {
    std::string pasteboardName = kDragPboard;
    std::vector<std::string> types;
    std::vector<std::string> filenames;  // absolute paths, in drag order
    std::vector<uint8_t> tiffData;
    Point locationInWindow;
    // The DragOperation bits the drag's source allows.
    unsigned allowedOperations = unsigned(DragOperation::Copy) | unsigned(DragOperation::Link) |
                                 unsigned(DragOperation::Generic) | unsigned(DragOperation::Move);

    bool hasType(const std::string& type) const {
        for (const std::string& t : types)
            if (t == type) return true;
        return false;
    }
    // A drag of local files (the kind a file manager starts).
    static DraggingInfo files(std::vector<std::string> paths) {
        DraggingInfo info;
        info.types = {kFilenamesPboardType};
        info.filenames = std::move(paths);
        return info;
    }
};

}  // namespace plat
