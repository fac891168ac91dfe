#pragma once
// A drag out of one of our views into any program: what it carries travels
// as file URLs ("text/uri-list"), plain text ("text/plain"), TIFF image data
// ("image/tiff"), and, when it names a pasteboard of its own, a format of
// that name, which DraggingInfo::pasteboardName reads back where it lands
// (so a view can tell our own drags from others).

#include <string>
#include <vector>

#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Image.h"

namespace plat {

class View;
class Window;

struct DragContents {
    std::string pasteboardName;          // empty: none of our own
    std::vector<std::string> filenames;  // absolute paths
    std::string text;
    std::string tiff;                    // TIFF bytes (Image::tiffData)
};

// The formats a drag of these contents offers, in that order.
std::vector<std::string> dragFormats(const DragContents& contents);

// Starts the toolkit's drag from `source` with `image` under the pointer,
// offset by `hotSpot` (points from the image's top-left corner); returns
// once dropped or cancelled, with the operation the target took.
DragOperation beginDrag(View& source, const DragContents& contents, const ImagePtr& image, Point hotSpot);

namespace synth {
// These contents dragged over the point of the window (window coordinates)
// and dropped there when `drop`, as a drag from beginDrag arrives; true when
// a view took the drop.
bool dragContents(Window& window, Point inWindow, const DragContents& contents, bool drop);
}  // namespace synth

}  // namespace plat
