#pragma once
// The drawn labels of the tiles, made once per text and size and kept for
// as long as they are asked for again (the participant names change seldom).
// Thread-safe.

#include <memory>
#include <string>

#include "videoengine/TextImage.h"

namespace lumoro::videoengine {

class LabelImages {
public:
    static LabelImages& shared();
    // The label of a text at the standard size for a frame of fw x fh; null for an empty text.
    std::shared_ptr<const TextImage> image(const std::string& text, int frameWidth, int frameHeight);
    void clear();
};

}  // namespace lumoro::videoengine
