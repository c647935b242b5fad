#pragma once
// The rules of the aspect editor: which pin and aspect the page edits, the
// limits of its boxes, the aspect shape, and which controls "Show Details"
// and the shape options show. The page binds its widgets to these functions
// and keeps no rule of its own.

#include "ConfigurationStore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

// Up-down maxima of the aspect and initial-aspect boxes per shape.
inline constexpr int kAspectMaxFour = 3;     // option "4"
inline constexpr int kAspectMaxTwelve = 11;  // option "12"
inline constexpr int kInitAspectNone = -1;   // shown for InitAspect 0
inline constexpr int kVisibleRowsFour = 9;
inline constexpr int kVisibleRowsTwelve = 3;

enum class AddressKind { Dcc, Xdcc, Pellam };
inline constexpr int kDccCountMax = 6;
inline constexpr int kXdccCountMax = 1;
inline constexpr int kPellamCountMax = 6;
int addressCountMax(AddressKind kind);

// Commit pin: the entry limited to base..base+31; CurrentPin = shown - base.
// Returns what the box shows.
int commitPin(ConfigurationStore& store, int entry);
// Commit aspect: limited to 0..aspectMax; CurrentAspect = shown.
int commitAspect(ConfigurationStore& store, int entry, int aspectMax);
// Commit initial aspect: limited to -1..aspectMax; InitAspect = shown + 1.
int commitInitAspect(ConfigurationStore& store, int entry, int aspectMax);
// Commit address count: limited to 0..max of its kind; the indexes of that
// kind are recomputed.
int commitAddressCount(ConfigurationStore& store, AddressKind kind, int entry);
void storeDescription(ConfigurationStore& store, std::string_view text);        // TextPAspDesc
void storeAspectDescription(ConfigurationStore& store, std::string_view text);  // TextPAspAspDesc

// What Show pin writes into the page's own boxes (the device group and the
// step rows have rules of their own).
struct PinView {
    std::string pinText;            // TextPAspOutput: pin + base
    std::string description;        // TextPAspDesc
    std::string aspectText;         // TextPAspAspect
    std::string aspectDescription;  // TextPAspAspDesc
    std::string initText;           // TextPAspInit: InitAspect - 1
    std::string dccCountText;       // TextPaspDCCn
    std::string xdccCountText;      // TextPAspXDCCn
    std::string pellamCountText;    // TextPaspPellamn
    int shapeOption = 0;            // OptionPAspConf: a stored shape other than 2 or 3 shows "0"
    friend bool operator==(const PinView&, const PinView&) = default;
};
PinView showPinView(const ConfigurationStore& store);

// Apply aspect shape (option 0 "0", 1 "4", 2 "12").
struct AspectShapeView {
    uint8_t aspectConfig = 0;          // stored into the pin
    bool aspectControlsVisible = false;  // aspect and init boxes, TextPAspAspDesc, Test
    bool detailHeadersVisible = false;   // Write Single, LabelPAspHStep, LabelPAspHInst
    int visibleRows = 0;                 // rows 0..visibleRows-1 of the step grid
    std::optional<int> aspectMax;        // new maximum of both up-downs; option "0" keeps it
    friend bool operator==(const AspectShapeView&, const AspectShapeView&) = default;
};
AspectShapeView aspectShapeView(int option, bool showDetails);

// Applies the shape to the current pin (stores AspectConfig) and returns the view.
AspectShapeView applyAspectShape(ConfigurationStore& store, int option, bool showDetails);

// Option "4" limits the boxes' texts without committing them: an aspect
// above 3 shows "3", an initial aspect above 3 shows "-1". Other options and
// texts in range come back unchanged.
std::string shapeLimitedAspectText(int option, const std::string& aspectText);
std::string shapeLimitedInitText(int option, const std::string& initText);

// "Show Details" (D): who is visible.
struct DetailsView {
    bool details = false;         // FrameAspdetails, SSTabPCFG, CommandPCFGGet/SetParam(0)
    bool expertButtons = false;   // CommandPCFGGet/SetParam(1), "Read Asp's", "Write Asp's"
    bool writeSingleAndHeaders = false;  // "Write Single", LabelPAspHStep, LabelPAspHInst
    friend bool operator==(const DetailsView&, const DetailsView&) = default;
};
DetailsView detailsView(bool showDetails, bool expertMode, int shapeOption);

// Apply detail view: a count box is visible when its text is not "1" or D is
// set; the heading "Nr Of Addresses" when any box is.
struct AddressCountView {
    bool dcc = false;
    bool xdcc = false;
    bool pellam = false;
    bool heading = false;
    friend bool operator==(const AddressCountView&, const AddressCountView&) = default;
};
AddressCountView addressCountView(std::string_view dccText, std::string_view xdccText,
                                  std::string_view pellamText, bool showDetails);

// The current pin's first-address labels.
struct PinAddressLabels {
    std::string serial;      // lblSerialAddress
    std::string dcc;         // lblDCCAddress
    std::string xdcc;        // lblXDCCAddress
    std::string pinAddress;  // lblPinAddress
    friend bool operator==(const PinAddressLabels&, const PinAddressLabels&) = default;
};
PinAddressLabels pinAddressLabels(const ConfigurationStore& store, bool checkXaddress);

}  // namespace tarvex
