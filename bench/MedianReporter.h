// A console reporter that also keeps each benchmark's median time per operation, for a program's
// summary against its goals: named after its function (with "/" and its arguments when it has
// any); Failed tells whether any run failed.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) Failed = true;
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Median[name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> Median;
    bool Failed = false;
};
