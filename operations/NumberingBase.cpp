/*
 * Stores the new base before notifying the link setup and the event-control model, so both can
 * already find it in the store.
 */
#include "NumberingBase.h"

#include "BoardContext.h"

namespace tarvex {

RefreshList changeNumberingBase(BoardContext& board, bool startAtOne) {
    board.store.numberingBase = startAtOne ? 1 : 0;
    board.setup.numberingBaseChanged();
    board.events.numberingBaseChanged();
    return {Refresh::TopStrip,      Refresh::GeneralPage, Refresh::EventControlPage,
            Refresh::AddressDisplays, Refresh::AspectGrid,  Refresh::AspectDetails};
}

}  // namespace tarvex
