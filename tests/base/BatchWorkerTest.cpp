#include "base/BatchWorker.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// Running out of memory on the worker (a table that grows, a pile that
// spills) must come back to the caller as the error it reports, not end the
// program on the worker's thread; later batches are let go.
TEST(BatchWorkerTest, WhatTheWorkThrowsComesBackAtTheJoin) {
    std::vector<int> worked;
    bool lastRan = false;
    ccp::BatchWorker<std::vector<int>> worker(
        [&](std::vector<int>& batch) {
            if (batch.front() == 2)
                throw std::bad_alloc();
            worked.push_back(batch.front());
            batch.clear();
        },
        [&] { lastRan = true; });
    for (int i = 1; i <= 4; ++i) {
        std::vector<int> batch{i};
        worker.Hand(batch);
    }
    EXPECT_THROW(worker.Join(), std::bad_alloc);
    EXPECT_EQ(worked, std::vector<int>{1});
    EXPECT_FALSE(lastRan);
    EXPECT_NO_THROW(worker.Join()) << "thrown once";

    // A worker given up without a join drops what its work threw.
    {
        ccp::BatchWorker<std::vector<int>> dropped(
            [](std::vector<int>&) { throw std::bad_alloc(); });
        std::vector<int> batch{1};
        dropped.Hand(batch);
    }
}

} // namespace
