// Times the capacity estimate inside one process, as the window runs it once
// the folders stop changing: process start-up and library loading are not
// part of it.
//
// Usage: estimate_probe INPUT PER [WATERMARK] [RUNS]
// Prints the answer, then the median and fastest of RUNS runs (after one
// warm-up run) in milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/estimate/capacity_estimate.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: estimate_probe INPUT PER [WATERMARK] [RUNS]\n");
        return 2;
    }
    const std::string input = argv[1], per = argv[2];
    const std::string watermark = argc > 3 ? argv[3] : "";
    const int runs = argc > 4 ? std::max(1, std::stoi(argv[4])) : 20;

    const auto answer = quillmere::estimate_capacity(input, watermark, per);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        quillmere::estimate_capacity(input, watermark, per);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%s\nmedian %.2f ms, fastest %.2f ms over %d runs\n", quillmere::estimate_label(answer).c_str(),
                times[times.size() / 2], times.front(), runs);
    return 0;
}
