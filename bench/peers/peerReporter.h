// The console reporter of peerBench, which also keeps the median time of
// every benchmark it reports (the single run's time when there were no
// repetitions), so the summary can put ours and the peers' side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class peerReporter : public benchmark::ConsoleReporter {
public:
    // Plain text, counters in columns: the output is mostly read from logs.
    peerReporter() : ConsoleReporter(OO_Tabular) { }
    void ReportRuns(const std::vector<Run>& runs) override;
    // Median seconds per iteration of the benchmark registered as `name`;
    // negative when it did not run or failed.
    double seconds(const std::string& name) const;
    // Most repetitions any median was taken over (1 without repetitions).
    int64_t repetitions() const;

private:
    struct figure {
        double seconds = -1;
        int64_t repetitions = 1;
        bool median = false;
    };
    std::map<std::string, figure> figures;
};
