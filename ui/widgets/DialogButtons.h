#pragma once
// The OK / Cancel row the help-tool dialogs share: OK is the default button
// and accepts, Cancel rejects, both at the right.

class QDialog;
class QHBoxLayout;

namespace tarvex::ui {

QHBoxLayout* okCancelRow(QDialog* dialog);

}  // namespace tarvex::ui
