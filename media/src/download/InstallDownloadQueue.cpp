/*
 * Makes a new MediaDownloadQueue the shared instance returned by DownloadQueue.
 */
#include "media/download/InstallDownloadQueue.h"

#include "media/download/MediaDownloadQueue.h"

namespace lumoro {

void installMediaDownloadQueue() { DownloadQueue::setShared(std::make_shared<MediaDownloadQueue>()); }

}  // namespace lumoro
