/*
 * Hands tasks to one of two process-wide queues, both created serial, so tasks on the same queue
 * run in turn.
 */
#include "foundation/DDSundriesCenter.h"

namespace lumoro {

DDSundriesCenter::DDSundriesCenter()
    : serialQueue_(plat::DispatchQueue::serial("com.lumoro.phone.SundriesSerial")),
      parallelQueue_(plat::DispatchQueue::serial("com.lumoro.phone.SundriesParallel")) {}

DDSundriesCenter& DDSundriesCenter::instance() {
    // Never deleted, so tasks still running at process exit can keep using it.
    static auto* shared = new DDSundriesCenter();
    return *shared;
}

void DDSundriesCenter::pushTaskToSerialQueue(plat::Task task) { serialQueue_->async(std::move(task)); }

void DDSundriesCenter::pushTaskToParallelQueue(plat::Task task) { parallelQueue_->async(std::move(task)); }

void DDSundriesCenter::pushTaskToSynchronizationSerialQUeue(const plat::Task& task) { serialQueue_->sync(task); }

}  // namespace lumoro
