/*
 * Lets every page index through except kTestPageIndex, which needs expert mode.
 */
#include "ExpertMode.h"

namespace tarvex {

bool pageMayOpen(int index, bool expertMode) { return index != kTestPageIndex || expertMode; }

}  // namespace tarvex
