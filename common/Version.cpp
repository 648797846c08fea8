#include "common/Version.h"

namespace Common {

const char* PackageVersion() {
    // Given to this file alone by common/CMakeLists.txt.
    return QUILLON_PACKAGE_VERSION;
}

} // namespace Common
