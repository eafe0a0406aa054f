#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "model/FloatingPoint.h"

namespace lightning::cli {

// Pieces of work computed on threads of their own and handed back in the
// order they were added, with a bounded number in flight so that memory
// does not grow with the input. The thread that adds the pieces also
// receives the finished ones (`done`), so whatever it writes to stays on
// that one thread.
//
// Each thread starts by loading the program's x87 control word (a new
// thread may not inherit it: Windows starts threads at 53-bit precision),
// then asks `makeWorker` for its own worker: whatever the worker keeps
// from piece to piece is that thread's alone. A piece whose work throws
// rethrows on the adding thread when its turn comes; the destructor stops
// the threads (after the piece each is on) and joins them, so that an
// error on the adding thread leaves no thread behind.
template <class Piece>
class OrderedWork {
public:
    using Worker = std::function<void(Piece&)>;
    using Done = std::function<void(Piece&)>;

    OrderedWork(int threads, std::size_t maxInFlight, std::function<Worker()> makeWorker)
        : maxInFlight_(maxInFlight < 1 ? 1 : maxInFlight), makeWorker_(std::move(makeWorker))
    {
        try {
            for (int i = 0; i < threads; ++i)
                threads_.emplace_back([this] { run(); });
        } catch (...) {
            stop();
            throw;
        }
    }

    ~OrderedWork() { stop(); }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Queues `piece`; first hands the finished pieces at the front to
    // `done`, waiting for them while as many as allowed are in flight.
    void add(std::unique_ptr<Piece> piece, const Done& done)
    {
        handFinished(done, maxInFlight_ - 1);
        {
            std::lock_guard lock(mutex_);
            inFlight_.push_back(Entry{std::move(piece), false, nullptr});
            waiting_.push_back(&inFlight_.back());
        }
        workAdded_.notify_one();
    }

    // Hands every piece still in flight to `done`, in order, as each finishes.
    void finish(const Done& done) { handFinished(done, 0); }

private:
    struct Entry {
        std::unique_ptr<Piece> piece;
        bool finished;
        std::exception_ptr failure;
    };

    // Hands finished pieces at the front to `done`, waiting until at most
    // `keep` remain in flight.
    void handFinished(const Done& done, std::size_t keep)
    {
        while (true) {
            Entry entry;
            {
                std::unique_lock lock(mutex_);
                pieceFinished_.wait(lock, [&] {
                    return workerFailure_ || inFlight_.size() <= keep || inFlight_.front().finished;
                });
                if (workerFailure_)
                    std::rethrow_exception(workerFailure_);
                if (inFlight_.empty() || !inFlight_.front().finished)
                    return;
                entry = std::move(inFlight_.front());
                inFlight_.pop_front();
            }
            if (entry.failure)
                std::rethrow_exception(entry.failure);
            done(*entry.piece);
        }
    }

    void run()
    {
        ResetFloatingPoint();
        std::exception_ptr failure; // of the thread itself, not of a piece
        try {
            const Worker worker = makeWorker_();
            while (true) {
                Entry* entry = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    workAdded_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
                    if (stopping_)
                        return;
                    entry = waiting_.front();
                    waiting_.pop_front();
                }
                std::exception_ptr pieceFailure;
                try {
                    worker(*entry->piece);
                } catch (...) {
                    pieceFailure = std::current_exception();
                }
                {
                    // Moved, not copied: this thread lets go of the error
                    // before the adding thread can take it.
                    std::lock_guard lock(mutex_);
                    entry->finished = true;
                    entry->failure = std::move(pieceFailure);
                }
                pieceFinished_.notify_all();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            workerFailure_ = std::move(failure);
        }
        pieceFinished_.notify_all();
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workAdded_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
    }

    const std::size_t maxInFlight_;
    const std::function<Worker()> makeWorker_;
    std::mutex mutex_;
    std::condition_variable workAdded_;
    std::condition_variable pieceFinished_;
    std::deque<Entry> inFlight_; // in the order added; a deque keeps the entries where they are
    std::deque<Entry*> waiting_; // not yet taken by a thread
    bool stopping_ = false;
    std::exception_ptr workerFailure_;
    std::vector<std::thread> threads_;
};

} // namespace lightning::cli
