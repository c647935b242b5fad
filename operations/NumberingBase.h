#pragma once
// "Start numbering at 1": pins and module, eXtended and Pellam addresses are
// shown plus the numbering base. Changing it keeps every stored value and
// moves every numbered field and its spinner range along: the top strip's
// address fields, the general page's Pellam and eXtended address fields and
// hardware heading, the event-control pin, the aspect page's pin and device
// pin, and the address labels.

#include "Refresh.h"

namespace tarvex {

class BoardContext;

// Sets NumberingBase (1 when startAtOne) and moves the link setup and the
// event-control model along. Returns what the window redraws, in order.
RefreshList changeNumberingBase(BoardContext& board, bool startAtOne);

}  // namespace tarvex
