// Writes the simulated bench's sample HEX images into the folder given as the only argument.
#include "sim/SimSampleImages.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::string failed;
    if (!SimWriteSampleImages(argv[1], &failed)) {
        std::fprintf(stderr, "%s: not written\n", failed.c_str());
        return 1;
    }
    return 0;
}
