/*
 * Turns the command line into CallOptions, one argument at a time from left to right. ParseOptions
 * matches the name and passes the following argument to ParseNumber with the option's range; the
 * first failure ends the parse with a message. Options read before a failure stay written, and a
 * repeated option takes its last value.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts text that is a number from end to end and within the range, both limits included; out is
// left alone otherwise.
bool ParseNumber(const char* text, double lowest, double highest, double& out)
{
    // An empty text has to be caught here: strtod would return 0 with end at the terminator, which
    // passes for a valid 0.
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it, so an old value would look like a
    // failure.
    errno = 0;
    const double value = std::strtod(text, &end);
    // "3x" fails on the character left over. NaN compares false with both limits, so isfinite has
    // to reject it.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < lowest || value > highest) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

// The ranges and defaults are repeated by hand from ParseOptions and CallOptions and must change
// with them.
const char* Usage()
{
    return "usage: call [--loss PERCENT] [--capacity KBPS] [--duration SECONDS] [--seed N] [--csv]\n"
           "  Plays a call over a simulated bottleneck link with random loss.\n"
           "  --loss PERCENT     random loss on the media path, 0 to 50 (default 3)\n"
           "  --capacity KBPS    bottleneck capacity at the start, 200 to 20000 kbit/s (default 2000);\n"
           "                     it halves at a third of the call and comes back at two thirds\n"
           "  --duration SECONDS length of the call, 3 to 3600 (default 60)\n"
           "  --seed N           seed of the link's randomness (default 1)\n"
           "  --csv              print the timeline as comma-separated values\n";
}

bool ParseOptions(int argc, char** argv, CallOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
            // An empty error is what tells main that help was asked for.
            error.clear();
            return false;
        }
        if (std::strcmp(name, "--csv") == 0) {
            options.csv = true;
            continue;
        }
        // Null when the name is the last argument, which ParseNumber rejects.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        double number = 0;
        if (std::strcmp(name, "--loss") == 0) {
            if (!ParseNumber(value, 0, 50, number)) {
                error = "--loss takes a percentage from 0 to 50";
                return false;
            }
            options.lossPercent = number;
        } else if (std::strcmp(name, "--capacity") == 0) {
            if (!ParseNumber(value, 200, 20000, number)) {
                error = "--capacity takes kbit/s from 200 to 20000";
                return false;
            }
            // Fractions are accepted and cut off: 200.9 becomes 200.
            options.capacityKbps = static_cast<uint32_t>(number);
        } else if (std::strcmp(name, "--duration") == 0) {
            if (!ParseNumber(value, 3, 3600, number) || number != std::floor(number)) {
                error = "--duration takes whole seconds from 3 to 3600";
                return false;
            }
            options.durationSeconds = static_cast<uint32_t>(number);
        } else if (std::strcmp(name, "--seed") == 0) {
            if (!ParseNumber(value, 0, 4294967295.0, number) || number != std::floor(number)) {
                error = "--seed takes a whole number from 0 to 4294967295";
                return false;
            }
            options.seed = static_cast<uint64_t>(number);
        } else {
            error = std::string("unknown option ") + name;
            return false;
        }
        // Steps over the value just used; --csv has none and continues before this.
        ++i;
    }
    return true;
}
