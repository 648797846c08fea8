// The program's version: the package version of the top CMakeLists
// (project()), the one version the window's label, the command line's
// --version and the Debian package show. Any thread.
#pragma once

namespace Common {

// "major.minor.patch", e.g. "0.1.0".
const char* PackageVersion();

} // namespace Common
