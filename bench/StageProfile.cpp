// Renders blocks through one pedal model, as the audio processor drives it,
// for a profiler to look at: 48 kHz stereo, 128-sample blocks, drive 0.7, a
// two-tone input. The blocks to be measured are rendered inside
// profiledBlocks(), so a profiler can restrict itself to that function:
//
//   valgrind --tool=callgrind --dump-instr=yes --toggle-collect='profiledBlocks*'
//       build/bench/stage_profile Modern 3 16   (one command line)
//   python3 bench/stage_breakdown.py callgrind.out.<pid> build/bench/stage_profile
//
// Arguments: pedal type (Blues, Boutique, Mad, Modern, Pro), oversampling
// exponent (0..3), number of measured blocks, and "mono" for one channel.

#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    constexpr int blockSize = bench::blockSize;

    struct Signal
    {
        std::vector<float> left, right;
        double phase = 0.0;

        void next() { bench::twoTones (left.data(), right.data(), blockSize, phase); }
    };

    void render (ModuleModel& model, Signal& signal, int blocks, bool mono)
    {
        for (int b = 0; b < blocks; ++b)
        {
            signal.next();
            if (mono)
                model.processMono (signal.left.data(), blockSize);
            else
                model.processStereo (signal.left.data(), signal.right.data(), blockSize);
        }
    }
}

__attribute__ ((noinline)) void profiledBlocks (ModuleModel& model, Signal& signal, int blocks, bool mono)
{
    render (model, signal, blocks, mono);
}

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s Blues|Boutique|Mad|Modern|Pro exponent blocks [mono]\n", argv[0]);
        return 2;
    }

    auto model = bench::makeModel (argv[1]);
    const int exponent = std::atoi (argv[2]);
    const int blocks = std::atoi (argv[3]);
    const bool mono = argc > 4 && std::strcmp (argv[4], "mono") == 0;
    if (model == nullptr || exponent < 0 || exponent > 3 || blocks < 1)
    {
        std::fprintf (stderr, "bad arguments\n");
        return 2;
    }

    bench::prepareModel (*model, exponent);

    Signal signal { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    render (*model, signal, 50, mono); // settle the filters and ramps
    profiledBlocks (*model, signal, blocks, mono);

    double sum = 0.0;
    for (float v : signal.left)
        sum += v;
    std::printf ("%s %dx %d blocks, checksum %.9g\n", argv[1], 1 << exponent, blocks, sum);
    return 0;
}
