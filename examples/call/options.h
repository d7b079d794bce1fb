// The example's command line.
#pragma once

#include <cstdint>
#include <string>

struct CallOptions {
    double lossPercent = 3.0;       // random loss on the forward link
    uint32_t capacityKbps = 2000;   // the bottleneck's capacity at the start of the call
    uint32_t durationSeconds = 60;  // length of the call
    uint64_t seed = 1;              // seed of the link's randomness
    bool csv = false;               // print the timeline as comma-separated values
};

// Reads argv into options. Returns false with a message in error (empty for --help,
// after which usage should be printed and the program end successfully).
bool ParseOptions(int argc, char** argv, CallOptions& options, std::string& error);

const char* Usage();
