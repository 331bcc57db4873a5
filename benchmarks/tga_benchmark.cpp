// readTGA against the fastest possible load of the same file: open, one read
// into a fresh buffer, close. Prints readTGA's time over the bare read's for
// each depth (medians of the repetitions), and the heap a load holds at its peak.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "heap_counter.h"
#include "tga.h"
#include "tga_encoder.h"

namespace {

constexpr int kSide = 512;

std::string imagePath(int bitsPerPixel) {
    return (std::filesystem::temp_directory_path() /
            ("tga_benchmark_" + std::to_string(bitsPerPixel) + ".tga"))
        .string();
}

void writeImages() {
    Picture picture(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            picture.at(x, y) = Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                    static_cast<std::uint8_t>(x ^ y), 200};
        }
    }
    for (int bits : {24, 32}) {
        if (!writeFile(imagePath(bits), encodeTga(picture, bits))) {
            std::cerr << "cannot write " << imagePath(bits) << "\n";
            std::exit(1);
        }
    }
}

void BM_readTGA(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const std::string path = imagePath(bits);

    // One counted load, outside the timed loop: what the heap holds at the
    // peak of a load beyond what it held before.
    const std::size_t before = heap::inUse();
    heap::resetPeak();
    {
        TGA image;
        if (image.readTGA(path.c_str()) != TGA::loaded) {
            state.SkipWithError("readTGA failed");
            return;
        }
    }
    const std::size_t pixelBytes = static_cast<std::size_t>(kSide) * kSide * (bits / 8);
    state.counters["heap_peak"] = static_cast<double>(heap::peak() - before);
    state.counters["pixel_bytes"] = static_cast<double>(pixelBytes);
    state.counters["heap_other"] = static_cast<double>(heap::peak() - before - pixelBytes);

    for (auto _ : state) {
        TGA image;
        benchmark::DoNotOptimize(image.readTGA(path.c_str()));
        benchmark::DoNotOptimize(image.pixels);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixelBytes));
}

void BM_bareRead(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const std::string path = imagePath(bits);
    const std::size_t size = static_cast<std::size_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
        benchmark::DoNotOptimize(read(fd, buffer.get(), size));
        close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(BM_readTGA)->Arg(24)->Arg(32);
BENCHMARK(BM_bareRead)->Arg(24)->Arg(32);

// Keeps the median of each benchmark to print the ratios at the end.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        for (int bits : {24, 32}) {
            const auto loader = medians_.find("BM_readTGA/" + std::to_string(bits));
            const auto bare = medians_.find("BM_bareRead/" + std::to_string(bits));
            if (loader != medians_.end() && bare != medians_.end()) {
                std::printf("%d-bit %dx%d: readTGA / bare read = %.2f (medians %.1f / %.1f us)\n",
                            bits, kSide, kSide, loader->second / bare->second, loader->second,
                            bare->second);
            }
        }
    }

private:
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Medians of repetitions run in shuffled order, so that the machine's
    // changing load falls on both sides of each ratio alike; flags given on
    // the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string timeUnit = "--benchmark_time_unit=us";
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), timeUnit.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    writeImages();
    MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    for (int bits : {24, 32}) {
        std::filesystem::remove(imagePath(bits));
    }
    benchmark::Shutdown();
    return 0;
}
