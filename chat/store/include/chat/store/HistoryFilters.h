#pragma once
// The kinds of history filter beside the plain history: each has its own
// class-wide caches and mask; they differ in nothing else but their title.
// Only the plain history asks for remote pages.

#include "chat/store/HistoryFilter.h"

namespace lumoro {

#define LUMORO_HISTORY_FILTER_KIND(Name)                                              \
    class Name : public HistoryFilter {                                              \
    public:                                                                          \
        using HistoryFilter::HistoryFilter;                                          \
        static const HistoryFilterClass& filterClass();                              \
        const HistoryFilterClass& kind() const override { return filterClass(); }    \
        void remoteRequest(bool, RemoteCallback) override {}                         \
    }

// Mask 8, "Conversation.Filter.Photos".
LUMORO_HISTORY_FILTER_KIND(PhotoHistoryFilter);
// Mask 16, "Conversation.Filter.Video".
LUMORO_HISTORY_FILTER_KIND(VideoHistoryFilter);
// Mask 24, "Conversation.Filter.PhotoVideo"; filled, offered by no screen.
LUMORO_HISTORY_FILTER_KIND(PhotoVideoHistoryFilter);
// Mask 32, "Conversation.Filter.Audio".
LUMORO_HISTORY_FILTER_KIND(AudioHistoryFilter);
// Mask 64, "Conversation.Filter.Files".
LUMORO_HISTORY_FILTER_KIND(DocumentHistoryFilter);

#undef LUMORO_HISTORY_FILTER_KIND

// Mask 512, which no message carries: it selects nothing. Not in the filing
// list; its drop is the plain history's; it asks for remote pages as that does.
class SearchHistoryFilter : public HistoryFilter {
public:
    using HistoryFilter::HistoryFilter;
    static const HistoryFilterClass& filterClass();
    const HistoryFilterClass& kind() const override { return filterClass(); }
};

}  // namespace lumoro
