/*
 * Edits one pin of the configuration store: its descriptions, aspect, address counts, steps and
 * the device it belongs to. Text boxes write to the store as they are typed in, number boxes when
 * they commit, and showPin reads the store back into the widgets. Changing the pin or the aspect
 * therefore has a fixed order: pending entries first, then the new selection, then the redraw.
 * Board work is handed to the host, as a named operation or as a job.
 */
#include "DeviceConfigPage.h"

#include "AspectEditor.h"
#include "BoardContext.h"
#include "DeviceGroup.h"
#include "EditAspectDialog.h"
#include "EditPinDialog.h"
#include "EditStepDialog.h"
#include "KeyboardMenuFilter.h"
#include "MouseDownFilter.h"
#include "NumberField.h"
#include "PageHost.h"
#include "PinConfigPages.h"
#include "PinTransactions.h"
#include "StepGrid.h"
#include "StepEncoding.h"
#include "StepRowRules.h"
#include "StoreText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvex::ui {

namespace {

// A null name leaves the label without an object name.
QLabel* namedLabel(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* namedButton(const char* name, const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Commits a plain text box on a click into it and when the focus leaves it
// for another control, as the number fields do.
class ClickOrLeave : public QObject {
public:
    // The box is the parent, so the filter lives exactly as long as the box needs it and the
    // caller keeps no pointer.
    ClickOrLeave(QLineEdit* box, std::function<void()> action) : QObject(box), m_action(std::move(action)) {
        box->installEventFilter(this);
    }

protected:
    // The action runs before the box handles the event. The base class result lets the event go on
    // to the box, which still needs it for its cursor and focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_action();
        } else if (event->type() == QEvent::FocusOut) {
            // Switching to another window or opening a popup such as the context menu also takes
            // the focus, but the user has not left the box then, and half-typed text must stay.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) m_action();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// The layout keeps the room of the hidden widget, so its neighbours do not move.
void retainSizeWhenHidden(QWidget* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

// Shows text without sending signals. Equal text is skipped because setText would move the cursor
// to the end and drop the undo history of a box that may be in use.
template <typename W>
void setQuietly(W* w, const QString& text) {
    const QSignalBlocker block(w);
    if (w->text() != text) w->setText(text);
}

}  // namespace

// Without a list from the caller the page uses its own; a list that is passed in must outlive the
// page, since only its address is kept. The build functions have to run before showPin and
// applyDetails, which reach into the step grid, the configuration pages and the buttons.
DeviceConfigPage::DeviceConfigPage(PageHost& host, QWidget* parent, DeviceList* list)
    : QWidget(parent), m_host(host), m_deviceList(list ? list : &m_ownDeviceList) {
    setObjectName(QStringLiteral("DeviceConfigPage"));
    // Tab follows the order of creation, which follows the work on a pin: the
    // pin and its aspect, its steps, its configuration, then the device
    // library and the transactions.
    QWidget* pinGroup = buildPinGroup();
    // The step grid is the detail frame: "Show Details" shows and hides it whole.
    m_stepFrame = new QGroupBox(QStringLiteral("AspDetails"), this);
    m_stepFrame->setObjectName(QStringLiteral("FrameAspdetails"));
    auto* stepFrameLayout = new QVBoxLayout(m_stepFrame);
    stepFrameLayout->setContentsMargins(6, 0, 6, 2);
    m_grid = new StepGrid(host, m_stepFrame);
    stepFrameLayout->addWidget(m_grid);
    connect(m_grid, &StepGrid::stepLabelClicked, this, &DeviceConfigPage::openStepTools);
    connect(m_grid, &StepGrid::stepToolsRequested, this, &DeviceConfigPage::openStepTools);
    m_pinConfigContainer = new QWidget(this);
    m_pinConfigContainer->setObjectName(QStringLiteral("PinConfigContainer"));
    auto* pinConfigLayout = new QVBoxLayout(m_pinConfigContainer);
    pinConfigLayout->setContentsMargins(0, 0, 0, 0);
    m_pinConfig = new PinConfigPages(host, m_pinConfigContainer);
    pinConfigLayout->addWidget(m_pinConfig);
    pinConfigLayout->addStretch(1);
    QWidget* addressGroup = buildAddressGroup();
    QWidget* deviceGroup = buildDeviceGroup();
    QWidget* buttons = buildButtons();

    auto* left = new QVBoxLayout;
    left->addWidget(pinGroup);
    left->addWidget(addressGroup);
    left->addWidget(deviceGroup);
    left->addWidget(buttons);
    left->addStretch(1);

    // The configuration pages go under the steps: side by side they would
    // not fit a 1366-pixel screen.
    auto* middle = new QVBoxLayout;
    middle->addWidget(m_stepFrame);
    middle->addWidget(m_pinConfigContainer);
    middle->addStretch(1);
    // What "Show Details" and the expert mode hide keeps its room, so that
    // the page (and the window) never changes size when they are switched.
    for (QWidget* w : std::initializer_list<QWidget*>{m_stepFrame, m_pinConfigContainer})
        retainSizeWhenHidden(w);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 2, 4, 2);
    page->addLayout(left);
    page->addLayout(middle, 1);

    // Start-up applies the shape options once.
    showPin();
    // Needs showPin first: that checks a shape button, without which checkedId() is -1, and fills
    // the count boxes whose texts decide what is visible.
    applyDetails();
    refreshAddressDisplays();
    refreshDeviceList();
}

// Creates the pin, aspect, shape and address count controls and connects them. The signals used
// for the text boxes, the shape buttons and the check box come from the user's actions, so filling
// the widgets from the store does not write back to it.
QWidget* DeviceConfigPage::buildPinGroup() {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);

    auto* pinLabel = namedLabel("LabelPAspOutput", "Pin", box);
    pinLabel->setToolTip(QStringLiteral("Click for copy/paste tools"));
    m_pin = new NumberField(QStringLiteral("TextPAspOutput"), QStringLiteral("UpDownPAspOutput"), box);
    m_description = new QLineEdit(box);
    m_description->setObjectName(QStringLiteral("TextPAspDesc"));
    grid->addWidget(pinLabel, 0, 0);
    grid->addWidget(m_pin, 0, 1);
    grid->addWidget(m_description, 0, 2, 1, 2);

    m_aspectLabel = namedLabel("LabelPAspAspect", "Aspect", box);
    m_aspectLabel->setToolTip(QStringLiteral("Click for copy/paste tools"));
    m_aspect = new NumberField(QStringLiteral("TextPAspAspect"), QStringLiteral("UpDownPAspAspect"), box);
    // The widest range to begin with; applyShape sets the limit that belongs to the chosen shape.
    m_aspect->setRange(0, kAspectMaxTwelve);
    m_aspectDescription = new QLineEdit(box);
    m_aspectDescription->setObjectName(QStringLiteral("TextPAspAspDesc"));
    grid->addWidget(m_aspectLabel, 1, 0);
    grid->addWidget(m_aspect, 1, 1);
    grid->addWidget(m_aspectDescription, 1, 2, 1, 2);

    m_initLabel = namedLabel("LabelPAspInit", "Init", box);
    m_init = new NumberField(QStringLiteral("TextPAspInit"), QStringLiteral("UpDownPAspInit"), box);
    // The range starts at kInitAspectNone and not at 0, so that the box can also hold the value
    // for no initial aspect.
    m_init->setRange(kInitAspectNone, kAspectMaxTwelve);
    grid->addWidget(m_initLabel, 2, 0);
    grid->addWidget(m_init, 2, 1);
    // The aspect's own board buttons sit with the aspect.
    m_test = namedButton("CommandPAspTestAspect", "Test", box);
    m_test->setToolTip(QStringLiteral("Alt + Click for Options"));
    m_writeSingle = namedButton("CommandPAspWriteAspect", "Write Single", box);
    auto* aspectButtons = new QHBoxLayout;
    aspectButtons->addWidget(m_test);
    aspectButtons->addWidget(m_writeSingle);
    aspectButtons->addStretch(1);
    grid->addLayout(aspectButtons, 2, 2, 1, 2);
    connect(m_writeSingle, &QPushButton::clicked, this, &DeviceConfigPage::writeSingle);
    // A press is caught instead of clicked, because testPressed needs the mouse button and the
    // modifier keys, which clicked does not carry.
    connect(MouseDownFilter::install(m_test), &MouseDownFilter::pressed, this, &DeviceConfigPage::testPressed);

    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(namedLabel("LabelPAspNrOfAspects", "Aspects", box));
    m_shape = new QButtonGroup(box);
    for (int i = 0; i < 3; ++i) {
        m_shapeOptions[i] = new QRadioButton(QString::fromLatin1(aspectOptionCaption(i)), box);
        m_shapeOptions[i]->setObjectName(QStringLiteral("OptionPAspConf(%1)").arg(i));
        // The button id equals the index in m_shapeOptions and is the option number that
        // applyShape receives: the third button has id 2 and the name OptionPAspConf(2).
        m_shape->addButton(m_shapeOptions[i], i);
        shapeRow->addWidget(m_shapeOptions[i]);
    }
    shapeRow->addStretch(1);
    m_showDetails = new QCheckBox(QStringLiteral("Show &Details"), box);
    m_showDetails->setObjectName(QStringLiteral("CheckPAspShowDetails"));
    shapeRow->addWidget(m_showDetails);
    grid->addLayout(shapeRow, 3, 0, 1, 4);

    m_countHeading = namedLabel("LabelPASPAdrCnt", "Nr Of Addresses", box);
    m_dccCount = new NumberField(QStringLiteral("TextPaspDCCn"), QStringLiteral("UpDownPaspDCCn"), box);
    m_dccCount->setRange(0, kDccCountMax);
    m_dccCount->lineEdit()->setToolTip(QStringLiteral("Nr of DCC addresses assigned to Pin"));
    m_xdccCount = new NumberField(QStringLiteral("TextPAspXDCCn"), QStringLiteral("UpDownPaspXDCCn"), box);
    m_xdccCount->setRange(0, kXdccCountMax);
    m_pellamCount = new NumberField(QStringLiteral("TextPaspPellamn"), QStringLiteral("UpDownPaspPellamn"), box);
    m_pellamCount->setRange(0, kPellamCountMax);
    m_pellamCount->lineEdit()->setToolTip(QStringLiteral("Nr of Serial addresses assigned to Pin"));
    // Each box under a small caption of its kind; a box that hides leaves
    // its place empty, so that the others do not move into it.
    auto* counts = new QGridLayout;
    counts->setVerticalSpacing(0);
    // The captions, the fields and m_countCaptions share one order, which applyDetailView relies
    // on: 0 is DCC, 1 is X-DCC and 2 is Serial.
    const char* countCaptions[] = {"DCC", "X-DCC", "Serial"};
    NumberField* countFields[] = {m_dccCount, m_xdccCount, m_pellamCount};
    QFont small = font();
    // The captions are 85 percent of the page's font, for example 8.5 points for a font of 10.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    for (int i = 0; i < 3; ++i) {
        auto* caption = namedLabel(nullptr, countCaptions[i], box);
        caption->setFont(small);
        caption->setBuddy(countFields[i]->lineEdit());
        m_countCaptions[std::size_t(i)] = caption;
        retainSizeWhenHidden(caption);
        retainSizeWhenHidden(countFields[i]);
        counts->addWidget(caption, 0, i);
        counts->addWidget(countFields[i], 1, i);
    }
    counts->setColumnStretch(3, 1);
    retainSizeWhenHidden(m_countHeading);
    grid->addWidget(m_countHeading, 4, 0, 1, 2, Qt::AlignBottom);
    grid->addLayout(counts, 4, 2, 1, 2);
    grid->setColumnStretch(3, 1);

    connect(MouseDownFilter::install(pinLabel), &MouseDownFilter::pressed, this, [this](const MouseDown& d) {
        if (d.button == Qt::LeftButton) openPinTools();
    });
    connect(MouseDownFilter::install(m_aspectLabel), &MouseDownFilter::pressed, this, [this](const MouseDown& d) {
        if (d.button == Qt::LeftButton) openAspectTools();
    });
    // The keyboard's way to the same tools that a left click on the label opens.
    connect(KeyboardMenuFilter::install(m_pin->lineEdit()), &KeyboardMenuFilter::requested, this,
            &DeviceConfigPage::openPinTools);
    connect(KeyboardMenuFilter::install(m_aspect->lineEdit()), &KeyboardMenuFilter::requested, this,
            &DeviceConfigPage::openAspectTools);
    // The arrows report a step instead of settling the new number themselves, so that stepPin can
    // commit the entries of the old pin before the selection moves.
    m_pin->setSteps(NumberField::Steps::Delegated);
    connect(m_pin, &NumberField::stepped, this, &DeviceConfigPage::stepPin);
    connect(m_pin, &NumberField::committed, this, &DeviceConfigPage::commitPinBox);
    connect(m_aspect, &NumberField::committed, this, &DeviceConfigPage::commitAspectBox);
    // The box then shows what commitInitAspect returned, which need not be the number typed.
    connect(m_init, &NumberField::committed, this, [this](int v) {
        m_init->setValue(commitInitAspect(m_host.store(), v, m_init->spinnerMax()));
    });
    // The inner function copies field and kind, since both are parameters of a call that is long
    // over when the user commits a count. The box takes the returned count, and the address labels
    // are refreshed because they are shown beside it.
    const auto countCommit = [this](NumberField* field, AddressKind kind) {
        connect(field, &NumberField::committed, this, [this, field, kind](int v) {
            field->setValue(commitAddressCount(m_host.store(), kind, v));
            m_host.applyRefreshes(RefreshList{Refresh::AddressDisplays});
        });
    };
    countCommit(m_dccCount, AddressKind::Dcc);
    countCommit(m_xdccCount, AddressKind::Xdcc);
    countCommit(m_pellamCount, AddressKind::Pellam);
    // textEdited is sent for the user's typing and not for setText, so showing another pin does
    // not store its description again.
    connect(m_description, &QLineEdit::textEdited, this,
            [this](const QString& t) {
                storeDescription(m_host.store(), toStoreText(t));
            });
    connect(m_aspectDescription, &QLineEdit::textEdited, this,
            [this](const QString& t) {
                storeAspectDescription(m_host.store(), toStoreText(t));
            });
    // Sent for a click and not for setChecked, so showPin can select a button and then call
    // applyShape once itself.
    connect(m_shape, &QButtonGroup::idClicked, this, [this](int option) {
        applyShape(option);
    });
    connect(m_showDetails, &QCheckBox::clicked, this, [this] {
        applyDetails();
    });
    return box;
}

// The texts given here are placeholders until refreshAddressDisplays fills the four value labels
// at the end of the constructor.
QWidget* DeviceConfigPage::buildAddressGroup() {
    // The pin's first addresses: shown whatever "Show Details" says.
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("groupPinAddresses"));
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    grid->addWidget(namedLabel("lblSerial", "Serial", box), 0, 0);
    grid->addWidget(namedLabel(nullptr, "B-DCC", box), 0, 1);
    grid->addWidget(namedLabel(nullptr, "X-DCC", box), 0, 2);
    m_serialAddress = namedLabel("lblSerialAddress", "-", box);
    m_dccAddress = namedLabel("lblDCCAddress", "-", box);
    m_xdccAddress = namedLabel("lblXDCCAddress", "-", box);
    m_pinAddress = namedLabel("lblPinAddress", "0.0", box);
    grid->addWidget(m_serialAddress, 1, 0);
    grid->addWidget(m_dccAddress, 1, 1);
    grid->addWidget(m_xdccAddress, 1, 2);
    grid->addWidget(m_pinAddress, 1, 3);
    grid->setColumnStretch(4, 1);
    return box;
}

// Builds the device library controls and the boxes for the head pin and the device name. The
// library list is filled later by refreshDeviceList; the two boxes are filled by showDeviceGroup.
QWidget* DeviceConfigPage::buildDeviceGroup() {
    auto* box = new QGroupBox(QStringLiteral("Device"), this);
    auto* grid = new QGridLayout(box);
    m_devices = new QComboBox(box);
    m_devices->setObjectName(QStringLiteral("cboDevice"));
    m_devices->setEditable(true);
    // Enter on a typed name must not add it to the list, which mirrors the names in m_deviceList.
    m_devices->setInsertPolicy(QComboBox::NoInsert);
    // The width follows the minimum length below and not the longest name, so a loaded library
    // cannot widen the page.
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_devices->setMinimumContentsLength(18);
    grid->addWidget(m_devices, 0, 0, 1, 3);

    auto* load = namedButton("CommandPAspPreLoad", "Load Device", box);
    auto* save = namedButton("CommandSaveDevice", "Save Device", box);
    auto* reload = namedButton("CommandReloadDD", "Reload DD", box);
    reload->setToolTip(QStringLiteral("Reload DD to load new file, Shift + Reload DD to append"));
    grid->addWidget(load, 1, 0);
    grid->addWidget(save, 1, 1);
    grid->addWidget(reload, 1, 2);

    grid->addWidget(namedLabel("LblDDLabel", "Definitions Loaded:", box), 2, 0);
    m_ddVersion = namedLabel("lblDDVersion", kNoDefinitionsLoaded, box);
    m_ddVersion->setWordWrap(true);
    grid->addWidget(m_ddVersion, 2, 1, 1, 2);

    // The head pin and the device's name share a row.
    auto* head = new QHBoxLayout;
    head->addWidget(namedLabel("LabelDevPin", "Device Pin", box));
    m_devicePin = new QLineEdit(box);
    m_devicePin->setObjectName(QStringLiteral("TextDevicePin"));
    // Room for five digits plus 16 pixels for the frame and margins.
    m_devicePin->setMaximumWidth(m_devicePin->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    head->addWidget(m_devicePin);
    head->addSpacing(8);
    head->addWidget(namedLabel("LabelDevDescription", "Device Name", box));
    m_deviceDescription = new QLineEdit(box);
    m_deviceDescription->setObjectName(QStringLiteral("TextDeviceDescription"));
    head->addWidget(m_deviceDescription, 1);
    grid->addLayout(head, 3, 0, 1, 3);

    connect(load, &QPushButton::clicked, this, &DeviceConfigPage::loadDevice);
    connect(save, &QPushButton::clicked, this, &DeviceConfigPage::saveDevice);
    // The press tells whether Shift is held, which decides between replacing and appending.
    connect(MouseDownFilter::install(reload), &MouseDownFilter::pressed, this, &DeviceConfigPage::reloadPressed);
    // Before ClickOrLeave's filter, which then sees the clicks first.
    m_devicePinInput = new NumberInput(m_devicePin, 0, kPinCount - 1);
    m_devicePinInput->setCaption(QStringLiteral("Device Pin"));
    const auto devicePinEntered = [this] {
        // Text outside the pins changed nothing while it was typed; the
        // refresh puts back the head pin, and that is said.
        const QString typed = m_devicePin->text();
        showDeviceGroup(true);
        m_devicePinInput->sayCommitted(typed, m_devicePin->text(), m_devicePin->text());
    };
    new ClickOrLeave(m_devicePin, devicePinEntered);
    // Enter does the same as leaving the box, but the focus stays where it is.
    connect(m_devicePin, &QLineEdit::returnPressed, this, devicePinEntered);
    // The store follows while the pin is typed, so devicePinEntered has nothing left to store and
    // just shows the result.
    connect(m_devicePin, &QLineEdit::textEdited, this, [this](const QString& t) {
        enterDevicePin(m_host.store(), toStoreText(t));
    });
    connect(m_deviceDescription, &QLineEdit::textEdited, this, [this](const QString& t) {
        enterDeviceDescription(m_host.store(), toStoreText(t));
    });
    return box;
}

// Builds the transaction buttons from one table. A new operation needs a row here with a free grid
// place; the click only passes its OperationName to the host.
QWidget* DeviceConfigPage::buildButtons() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    struct Scheduled {
        const char* name;
        const char* caption;
        OperationName op;
        int row, column;
    };
    const Scheduled scheduled[] = {
        {"CommandReadPin", "Read Pin", OperationName::ReadPin, 0, 0},
        {"CommandWritePin", "Write Pin", OperationName::WritePin, 1, 0},
        {"CommandReadDevice", "Read Device", OperationName::ReadDevice, 0, 1},
        {"CommandWriteDevice", "Write Device", OperationName::WriteDevice, 1, 1},
        {"CommandReadAllPins", "Read All Devices", OperationName::ReadAllPins, 0, 2},
        {"CommandWriteAllPins", "Write All Devices", OperationName::WriteAllPins, 1, 2},
        {"CommandPAspReadPin", "Read Asp's", OperationName::PAspReadPin, 2, 0},
        {"CommandPAspWritePin", "Write Asp's", OperationName::PAspWritePin, 2, 1},
        {"CommandVerifyAllPins", "Verify All Pins", OperationName::VerifyAllPins, 2, 2},
    };
    for (const Scheduled& s : scheduled) {
        QPushButton* b = namedButton(s.name, s.caption, box);
        grid->addWidget(b, s.row, s.column);
        // Copied for the click handler, because the table is gone once this function returns.
        const OperationName op = s.op;
        connect(b, &QPushButton::clicked, this, [this, op] { m_host.requestOperation(op); });
        // These two are kept because applyDetails shows and hides them.
        if (op == OperationName::PAspReadPin) m_readAsps = b;
        if (op == OperationName::PAspWritePin) m_writeAsps = b;
    }
    grid->setColumnStretch(3, 1);
    return box;
}

bool DeviceConfigPage::showDetails() const { return m_showDetails->isChecked(); }

// Fills the page from the store for the selected pin and aspect. Whatever is still being typed in
// these boxes is overwritten, so callers that want to keep pending entries commit them first. The
// visibility of the count boxes is not updated here; applyDetailView does that afterwards.
void DeviceConfigPage::showPin() {
    ConfigurationStore& s = m_host.store();
    // The numbers shown start at numberingBase: with a base of 1 the box runs from 1 to kPinCount,
    // with 0 from 0 to kPinCount - 1.
    m_pin->setRange(s.numberingBase, s.numberingBase + kPinCount - 1);
    const PinView v = showPinView(s);
    m_pin->setText(QString::fromStdString(v.pinText));
    setQuietly(m_description, fromStoreText(v.description));
    showDeviceGroup(false);
    setQuietly(m_aspectDescription, fromStoreText(v.aspectDescription));
    m_aspect->setText(QString::fromStdString(v.aspectText));
    // A text that came from the store is not a typed one, and commitAll goes by this flag.
    m_aspect->lineEdit()->setModified(false);
    m_init->setText(QString::fromStdString(v.initText));
    m_dccCount->setText(QString::fromStdString(v.dccCountText));
    m_xdccCount->setText(QString::fromStdString(v.xdccCountText));
    m_pellamCount->setText(QString::fromStdString(v.pellamCountText));
    // The step rows are drawn once, by applyShape, with the shape's row count.
    {
        // Checking one button unchecks another, and the group would report both changes.
        const QSignalBlocker block(m_shape);
        m_shapeOptions[v.shapeOption]->setChecked(true);
    }
    applyShape(v.shapeOption);
}

// True takes the view from refreshDeviceGroup, as after an entry in the device pin box; false
// takes it from the free showDeviceGroup, as when a pin is shown. The namespace is spelled out
// because this method hides the function of the same name.
void DeviceConfigPage::showDeviceGroup(bool emptyMemberName) {
    ConfigurationStore& s = m_host.store();
    const DeviceGroupView v = emptyMemberName ? refreshDeviceGroup(s) : tarvex::showDeviceGroup(s);
    // Replaces the range from construction, which starts at 0 whatever the numbering base is.
    m_devicePinInput->setRange(s.numberingBase, s.numberingBase + kPinCount - 1);
    setQuietly(m_devicePin, QString::fromStdString(v.pinText));
    setQuietly(m_deviceDescription, fromStoreText(v.descriptionText));
    m_deviceDescription->setEnabled(v.descriptionEditable);
}

// Fits the page to one of the three aspect shapes, after a click on a shape button or as the last
// step of showPin. The result of applyAspectShape decides which controls show, how far the aspects
// go and how many step rows there are.
void DeviceConfigPage::applyShape(int option) {
    ConfigurationStore& s = m_host.store();
    const AspectShapeView v = applyAspectShape(s, option, showDetails());
    for (QWidget* w : std::initializer_list<QWidget*>{m_aspectLabel, m_aspect, m_initLabel, m_init,
                                                      m_aspectDescription, m_test})
        w->setVisible(v.aspectControlsVisible);
    // applyDetails sets this button and the detail headers too, so the method that runs last
    // decides.
    m_writeSingle->setVisible(v.detailHeadersVisible);
    m_grid->setDetailHeadersVisible(v.detailHeadersVisible);
    // Without a limit both ranges stay as they were.
    if (v.aspectMax) {
        m_aspect->setRange(0, *v.aspectMax);
        m_init->setRange(kInitAspectNone, *v.aspectMax);
    }
    // The boxes show the new limits; CurrentAspect and InitAspect follow at their next commit.
    m_aspect->setText(QString::fromStdString(shapeLimitedAspectText(option, m_aspect->text().toStdString())));
    m_init->setText(QString::fromStdString(shapeLimitedInitText(option, m_init->text().toStdString())));
    // The row count has to be set before the refresh, so that the rows are drawn for the new
    // shape.
    m_grid->setVisibleRows(v.visibleRows);
    m_grid->refreshAllRows();
}

// Applies the Show Details box together with the expert mode and the checked shape. The step frame
// and the configuration pages depend on the box alone; the two aspect transaction buttons and
// Write Single have results of their own.
void DeviceConfigPage::applyDetails() {
    const ConfigurationStore& s = m_host.store();
    const DetailsView v = detailsView(showDetails(), s.expertMode, m_shape->checkedId());
    m_stepFrame->setVisible(v.details);
    m_pinConfigContainer->setVisible(v.details);
    m_pinConfig->applyDetailView(v.details);
    m_readAsps->setVisible(v.expertButtons);
    m_writeAsps->setVisible(v.expertButtons);
    m_writeSingle->setVisible(v.writeSingleAndHeaders);
    m_grid->setDetailHeadersVisible(v.writeSingleAndHeaders);
    applyDetailView();
}

// Judges the counts by the texts in the boxes and not by the store, so it has to run after showPin
// has filled them.
void DeviceConfigPage::applyDetailView() {
    const AddressCountView v = addressCountView(m_dccCount->text().toStdString(), m_xdccCount->text().toStdString(),
                                                m_pellamCount->text().toStdString(), showDetails());
    m_dccCount->setVisible(v.dcc);
    m_xdccCount->setVisible(v.xdcc);
    m_pellamCount->setVisible(v.pellam);
    m_countCaptions[0]->setVisible(v.dcc);
    m_countCaptions[1]->setVisible(v.xdcc);
    m_countCaptions[2]->setVisible(v.pellam);
    m_countHeading->setVisible(v.heading);
}

// The labels depend on the host's extended addressing setting as well as on the store, so a change
// of either calls for this refresh.
void DeviceConfigPage::refreshAddressDisplays() {
    const PinAddressLabels l = pinAddressLabels(m_host.store(), m_host.extendedAddressing());
    m_serialAddress->setText(QString::fromStdString(l.serial));
    m_dccAddress->setText(QString::fromStdString(l.dcc));
    m_xdccAddress->setText(QString::fromStdString(l.xdcc));
    m_pinAddress->setText(QString::fromStdString(l.pinAddress));
}

// Rebuilds the list without losing a name the user has typed.
void DeviceConfigPage::refreshDeviceList() {
    const QSignalBlocker block(m_devices);
    const QString typed = m_devices->currentText();
    m_devices->clear();
    for (const std::string& name : m_deviceList->names) m_devices->addItem(fromStoreText(name));
    // Adding to an empty combo box selects the first item, and clearing the selection empties the
    // edit text. The typed text therefore goes back last.
    m_devices->setCurrentIndex(-1);
    m_devices->setEditText(typed);
    m_ddVersion->setText(fromStoreText(m_deviceList->versionText));
}

// Commits what is pending for the selected pin and aspect. The aspect goes last, because
// commitAspectBox redraws the page from the store and would overwrite entries not yet committed.
// An aspect box that the shape hides is left out; isVisibleTo still counts the box as visible when
// the whole page is hidden.
void DeviceConfigPage::commitAll() {
    m_pinConfig->commitAll();
    m_grid->commitVisibleRows();
    // Only a typed aspect is pending; a shown one is the store's already.
    if (m_aspect->isVisibleTo(this) && m_aspect->lineEdit()->isModified()) m_aspect->commitTyped();
}

void DeviceConfigPage::showConfigurationPage() { m_pinConfig->showConfigurationPage(); }

// The dialog is made at first use and kept for later calls, with the page as its owner. The aspect
// and step tools work the same way.
void DeviceConfigPage::openPinTools() {
    if (!m_editPin) m_editPin = new EditPinDialog(m_host, this);
    m_editPin->run();
}

void DeviceConfigPage::openAspectTools() {
    if (!m_editAspect) m_editAspect = new EditAspectDialog(m_host, this);
    m_editAspect->run();
}

void DeviceConfigPage::openStepTools(int row) {
    if (!m_editStep) m_editStep = new EditStepDialog(m_host, this);
    m_editStep->run(row);
}

void DeviceConfigPage::stepPin(int delta) {
    // The up-down moves to another pin: every pending edit belongs to the
    // pin that is still selected. A typed pin commits nothing of the old one.
    const int from = std::clamp(m_pin->value(), m_pin->spinnerMin(), m_pin->spinnerMax());
    // The starting pin is read before this call: a typed aspect commits through showPin, which
    // writes the selected pin back into the pin box.
    commitAll();
    // The start was limited before the step is added. In a range of 0 to 9, a typed 12 counts as 9
    // and one step down gives 8; limiting the sum alone would give 9 again.
    commitPinBox(std::clamp(from + delta, m_pin->spinnerMin(), m_pin->spinnerMax()));
}

// Selects a pin and shows it. The box takes the value commitPin returns, and showPin comes before
// applyDetailView, which reads the count boxes it fills.
void DeviceConfigPage::commitPinBox(int value) {
    ConfigurationStore& s = m_host.store();
    m_pin->setValue(commitPin(s, value));
    refreshAddressDisplays();
    showPin();
    applyDetailView();
    showConfigurationPage();
}

void DeviceConfigPage::commitAspectBox(int value) {
    // The rows still show the old aspect: their pending entries go there.
    m_grid->commitVisibleRows();
    // spinnerMax is the limit applyShape set for the current shape. The returned value goes into
    // the box, so an entry that was changed is seen at once.
    m_aspect->setValue(commitAspect(m_host.store(), value, m_aspect->spinnerMax()));
    m_aspect->lineEdit()->setModified(false);
    showPin();
    applyDetailView();
}

// Pin and aspect are read from the job's own store when the job runs, not when the button is
// clicked.
void DeviceConfigPage::writeSingle() {
    m_host.runBoardJob([](BoardContext& b) { writeAspect(b.session, b.store.currentPin, b.store.currentAspect); });
}

void DeviceConfigPage::testPressed(const MouseDown& down) {
    if (down.button != Qt::LeftButton) return;
    // Copied by value into the job, because down belongs to the signal and need not exist any more
    // when the job runs.
    const KeyModifiers keys{down.shift, down.ctrl, down.alt};
    m_host.runBoardJob([keys](BoardContext& b) { b.live.testButtonDown(MouseButton::Left, keys); });
}

void DeviceConfigPage::reloadPressed(const MouseDown& down) {
    if (down.button != Qt::LeftButton) return;
    // Shift must be the only modifier: Shift with Ctrl or Alt replaces the definitions like a
    // plain click.
    const bool append = down.shift && !down.ctrl && !down.alt;
    reloadDeviceDefinitions(m_host.store(), *m_deviceList, m_host.prompts(), append);
    refreshDeviceList();
}

// Hands the name in the box to the free loadDevice, with the list index if it still applies. The
// refreshes that loading asks for go through the host, so other pages can follow.
void DeviceConfigPage::loadDevice() {
    const QString text = m_devices->currentText();
    const int index = m_devices->currentIndex();
    // Typing in an editable combo box can leave the old index in place. If item 2 was picked and
    // its text then changed, the texts differ and -1 is passed, so the typed name counts and not
    // the earlier choice.
    const int selected = index >= 0 && m_devices->itemText(index) == text ? index : -1;
    tarvex::loadDevice(m_host.store(), *m_deviceList, toStoreText(text), selected, m_host.prompts(),
                       [this](const RefreshList& list) { m_host.applyRefreshes(list); });
}

void DeviceConfigPage::saveDevice() {
    tarvex::saveDevice(m_host.store(), m_host.prompts());
}

}  // namespace tarvex::ui
