#include "chat/ui/messagelist/MessageTableItemMedia.h"

namespace lumoro {

double MessageTableItemMedia::contentHeight() const {
    switch (kind_) {
    case Kind::Photo: return 120;
    case Kind::Audio: return 34;
    case Kind::Document: return 40;
    }
    return 40;
}

void MessageTableItemMedia::makeSizeByWidth(int32_t width) {
    width_ = width;
    contentSize_ = {double(width), contentHeight()};
}

std::string MessageTableItemMedia::identifier() const {
    switch (kind_) {
    case Kind::Photo: return "photo";
    case Kind::Audio: return "audio";
    case Kind::Document: return "file";
    }
    return "file";
}

}  // namespace lumoro
