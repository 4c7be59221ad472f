// Figures of the benchmark programs: every repetition's time per iteration is
// kept, and each figure is the peer's median over ours ("RATIO <key> <value>",
// above 1 when we are faster). Aggregate rows (mean, median, stddev) that the
// library adds for --benchmark_repetitions are ignored, so a figure never comes
// from the last repetition alone or from the wrong aggregate.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median time per iteration of a benchmark by its full name; 0 when it did not run.
    double Median(const std::string& name) const
    {
        auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }

    // Peer time over ours; 0 when either did not run (a filter left it out).
    double Ratio(const std::string& peer, const std::string& ours) const
    {
        double p = Median(peer), o = Median(ours);
        return p > 0 && o > 0 ? p / o : 0;
    }

    // Prints one figure; a figure whose benchmarks did not run is left out.
    void Print(const std::string& key, double ratio) const
    {
        if (ratio <= 0)
            return;
        // The console table may end in a colour reset without a newline; the
        // figures start on lines of their own.
        if (!m_printed) {
            std::cout << std::endl;
            m_printed = true;
        }
        std::printf("RATIO %s %.3f\n", key.c_str(), ratio);
        std::fflush(stdout);
    }
    void PrintRatio(const std::string& key, const std::string& peer, const std::string& ours) const
    {
        Print(key, Ratio(peer, ours));
    }

    // Geometric mean of peer-over-ours ratios over pairs (peer, ours); 0 if any is missing.
    double GeometricMean(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        if (pairs.empty())
            return 0;
        double logSum = 0;
        for (const auto& [peer, ours] : pairs) {
            double r = Ratio(peer, ours);
            if (r <= 0)
                return 0;
            logSum += std::log(r);
        }
        return std::exp(logSum / static_cast<double>(pairs.size()));
    }

    // Lowest ratio over pairs; 0 if any is missing.
    double Minimum(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        double lowest = 0;
        for (const auto& [peer, ours] : pairs) {
            double r = Ratio(peer, ours);
            if (r <= 0)
                return 0;
            lowest = lowest == 0 ? r : std::min(lowest, r);
        }
        return lowest;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
    mutable bool m_printed { false };
};

// Runs the registered benchmarks with the reporter; the caller prints figures afterwards.
inline void RunWith(RatioReporter& reporter, int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace bench
