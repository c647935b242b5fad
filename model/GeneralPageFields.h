#pragma once
// Every field of the general settings page as one row: its control's name,
// caption and tooltip, how it reads and writes the store, its ranges, when
// it shows, and what must be redrawn after a commit. The page lays the
// controls out and binds them by these rows; the rules live here so that
// they are tested without a window.
//
// A control's value is an int in every kind: 0/1 for a check box, the id of
// the ticked option, the index into a list, the number a field shows (with
// the numbering base where the field counts from it).

#include "ConfigurationStore.h"
#include "Refresh.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

enum class GeneralControl {
    Text,     // a line of text (TextGenIDString)
    Number,   // a text box with its spinner
    Check,    // a check box, or a group of them (count > 1)
    Options,  // a group of option buttons; value = the ticked option's id
    Choice,   // a drop-down list; value = the entry's index
    LedRow,   // eight LED function boxes; box 7 is the grey "default" box
};

struct FieldRange {
    int min = 0;
    int max = 0;
    friend bool operator==(const FieldRange&, const FieldRange&) = default;
};

struct GeneralOption {
    int id;
    const char* caption;
};

struct GeneralFieldRow {
    const char* name = nullptr;  // objectName; a group's controls are "name(i)"
    GeneralControl control = GeneralControl::Check;
    int count = 1;                 // controls in the group
    const char* spinner = nullptr;  // Number: the spinner's objectName
    const char* label = nullptr;    // the objectName of the caption label, if it has one
    const char* caption = nullptr;  // the label's text, or the box's own text
    std::vector<const char*> captions;  // per control of a group (LED boxes)
    std::vector<GeneralOption> options;  // Options and Choice, in the order shown

    // What the control shows (index = the control of a group, else 0).
    int (*value)(const ConfigurationStore&, int index) = nullptr;
    // Text and Number: the text shown. A number's own text, where the store
    // keeps one (the decoder addresses), else the value in decimal.
    std::string (*text)(const ConfigurationStore&) = nullptr;
    // Number: the range a typed value is limited to, and the spinner's.
    FieldRange (*typedRange)(const ConfigurationStore&) = nullptr;
    FieldRange (*spinnerRange)(const ConfigurationStore&) = nullptr;

    // A user commit: the control's value (a number after its typed limit)
    // into the store. The control then shows value()/text() again. An LED
    // row commits its seven function bits at once (ledFunctionBoxClicked).
    void (*commit)(ConfigurationStore&, int index, int value) = nullptr;
    // Text: the typed text into the store.
    void (*commitText)(ConfigurationStore&, const std::string&) = nullptr;
    // Number: a spinner that moves the stored value itself instead of
    // stepping the field's text (the Pellam flex address).
    void (*step)(ConfigurationStore&, int delta) = nullptr;
    // Check: whether ticking it must be confirmed by the user first.
    bool (*confirmTick)(const ConfigurationStore&) = nullptr;

    bool (*visible)(const ConfigurationStore&) = nullptr;  // nullptr: always shown
    std::string (*tooltip)(const ConfigurationStore&, int index) = nullptr;

    // Number fields whose range or value the commit moves, drawn again.
    std::vector<const char*> redraws;
    // The displays that show what the commit changed.
    RefreshList after;
};

const std::vector<GeneralFieldRow>& generalPageFields();
// The row whose control (or spinner) has this objectName; a group is found
// by its bare name and by each control's indexed name. nullptr for a name of
// no field.
const GeneralFieldRow* generalPageField(std::string_view objectName);
// "name(i)" for a group's control, the bare name for a single one.
std::string generalControlName(const GeneralFieldRow& row, int index);

// ---- the LED rows' grey default box when the page is redrawn: a row with
// function bits never shows it; a row without them shows it once the
// settings came from the board or a file, and keeps what it showed before.
bool ledDefaultShownOnRedraw(uint8_t functions, bool shownBefore, bool settingsArrived);

}  // namespace tarvex
