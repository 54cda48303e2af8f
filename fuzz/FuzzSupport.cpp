// The fuzz targets' shared helpers.
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace yolkara::fuzz {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace yolkara::fuzz
