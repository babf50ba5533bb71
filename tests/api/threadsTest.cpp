// One object per thread, several threads at once: each thread decodes every
// foreign fixture under both rule sets (classic loads catch their message
// boxes on their own thread) and gets what one thread alone gets. Run under
// ThreadSanitizer, this is the check that the API shares no unguarded state.
#include <gtest/gtest.h>

#include <thread>

#include "tests/api/apiFixtures.h"
#include "tests/support/messageRecorder.h"

using pellandor::rules;

namespace {

struct decodeJob {
    std::vector<std::uint8_t> bytes;
    rules ruleSet;
    pellandor::animation alone;
};

} // namespace

TEST(threads, decodeOnSeveralThreadsAtOnceAsOnOne)
{
    std::vector<decodeJob> jobs;
    // The GIF87a file fails under classic with a message, so one job at
    // least raises a box on every thread.
    for (const std::string& file : foreignGifs())
        for (rules ruleSet : {rules::standard, rules::classic}) {
            decodeJob job{fileBytes(foreignFolder() / file), ruleSet, {}};
            job.alone = pellandor::decodeAnimation(job.bytes.data(), job.bytes.size(), ruleSet);
            jobs.push_back(std::move(job));
        }

    messageRecorder processBoxes;
    constexpr int threadCount = 4;
    std::vector<std::vector<std::string>> differences(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&jobs, &found = differences[t], t] {
            // Each thread starts at a different job, so different files overlap.
            for (size_t k = 0; k < jobs.size(); ++k) {
                const size_t index = (k + size_t(t) * 7) % jobs.size();
                const decodeJob& job = jobs[index];
                pellandor::animation a =
                    pellandor::decodeAnimation(job.bytes.data(), job.bytes.size(), job.ruleSet);
                std::string difference = firstFrameDifference(a.frames, job.alone.frames);
                if (a.ok != job.alone.ok || a.warnings != job.alone.warnings || !difference.empty())
                    found.push_back("job " + std::to_string(index) + ": " + difference);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_TRUE(differences[t].empty()) << "thread " << t << ": " << testing::PrintToString(differences[t]);
    EXPECT_TRUE(processBoxes.messages().empty());
}
