// peerReporter: the console output as usual, plus the medians kept by name.
#include "bench/peers/peerReporter.h"

#include <algorithm>

void peerReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        // Repetitions and aggregates of one benchmark share this entry, because the function name
        // carries no aggregate suffix.
        figure& f = figures[run.run_name.function_name];
        bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // A median replaces whatever is stored, and plain iterations can't overwrite it
        // afterwards. Without a median, the latest iteration stands.
        if (isMedian || (run.run_type == Run::RT_Iteration && !f.median)) {
            // The adjusted time is per iteration in the run's own unit; dividing gives seconds, so
            // 2.5 ms becomes 2.5 / 1000 = 0.0025.
            f.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            f.repetitions = isMedian ? run.repetitions : 1;
            f.median = isMedian;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

double peerReporter::seconds(const std::string& name) const
{
    auto found = figures.find(name);
    // -1 marks a name with no entry, since a measured time is not negative.
    return found == figures.end() ? -1 : found->second.seconds;
}

int64_t peerReporter::repetitions() const
{
    // Starting at 1 makes that the answer even when nothing was recorded.
    int64_t most = 1;
    for (const auto& [name, f] : figures)
        most = std::max(most, f.repetitions);
    return most;
}
