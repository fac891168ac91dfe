/*
 * Runs a queue of scaling jobs between a giver, several workers and a taker. give appends a job, a
 * worker claims the next unclaimed one through started_, and takeOldest removes the front one once
 * it is done. One mutex guards the queue and flags, and three conditions wake the three sides.
 */
#include "ParallelFrameScaler.h"

#include <algorithm>

#include "VideoFrameScaler.h"
#include "platform/core/ThreadName.h"

namespace lumoro {

struct ParallelFrameScaler::Job {
    AVFrame* source = av_frame_alloc();
    AVFrame* scaled = av_frame_alloc();
    bool done = false;
    bool scaledWell = false;
    ~Job() {
        av_frame_free(&source);
        av_frame_free(&scaled);
    }
};

ParallelFrameScaler::ParallelFrameScaler(int width, int height, AVPixelFormat format, int workers)
    : window_(size_t(std::max(1, workers)) * 2) {
    for (int i = 0; i < std::max(1, workers); ++i) {
        workers_.emplace_back([this, width, height, format] { work(width, height, format); });
    }
}

ParallelFrameScaler::~ParallelFrameScaler() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    // Workers quit at their next wait, leaving unclaimed jobs unscaled; a picture being scaled is
    // finished first.
    jobGiven_.notify_all();
    for (auto& worker : workers_) worker.join();
}

// Half the processors within 1 to 4: 1 gives 1, 6 gives 3, 16 gives 4.
int ParallelFrameScaler::workersFor(unsigned processors) { return std::clamp(int(processors) / 2, 1, 4); }

bool ParallelFrameScaler::give(const AVFrame& decoded) {
    auto job = std::make_unique<Job>();
    if (!job->source || !job->scaled || av_frame_ref(job->source, &decoded) < 0) return false;
    {
        std::unique_lock lock(mutex_);
        roomMade_.wait(lock, [this] { return stopped_ || jobs_.size() < window_; });
        if (stopped_) return false;
        jobs_.push_back(std::move(job));
    }
    jobGiven_.notify_one();
    return true;
}

void ParallelFrameScaler::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    jobDone_.notify_all();
}

ParallelFrameScaler::Taken ParallelFrameScaler::takeOldest(AVFrame& scaled) {
    std::unique_ptr<Job> job;
    {
        std::unique_lock lock(mutex_);
        jobDone_.wait(lock, [this] { return jobs_.empty() ? finished_ : jobs_.front()->done; });
        if (jobs_.empty()) return Taken::Ended;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        // The removed front job was a claimed one, so the index moves back with the queue.
        --started_;
    }
    roomMade_.notify_one();
    // The failed job is already out of the queue, so the next call goes on with the next picture.
    if (!job->scaledWell) return Taken::Failed;
    av_frame_move_ref(&scaled, job->scaled);
    return Taken::Picture;
}

void ParallelFrameScaler::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    roomMade_.notify_all();
}

void ParallelFrameScaler::work(int width, int height, AVPixelFormat format) {
    plat::setCurrentThreadName("video scaler");
    VideoFrameScaler scaler(width, height, format);
    std::unique_lock lock(mutex_);
    while (true) {
        jobGiven_.wait(lock, [this] { return closing_ || started_ < jobs_.size(); });
        if (closing_) return;
        // The reference stays valid without the lock, because the job lives on the heap and is not
        // removed before done is set.
        Job& job = *jobs_[started_++];
        lock.unlock();
        job.scaledWell = scaler.scale(*job.source, *job.scaled);
        av_frame_unref(job.source);
        lock.lock();
        job.done = true;
        jobDone_.notify_all();
    }
}

}  // namespace lumoro
