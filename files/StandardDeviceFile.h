#pragma once
// Where the program finds its standard device definitions file: beside the
// executable (the build puts it there), else in the share folder of an
// installed program (../share/tarvexconfig/ from the executable).

#include <string>

namespace tarvex {

// The first of the two places that holds the file; when neither does, the
// path beside the executable, so that reading it fails and the user is asked.
std::string standardDeviceFilePath(const std::string& executableFolder);

}  // namespace tarvex
